#ifndef STEP_H
#define STEP_H

#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

class QWidget;
class Stage;

// What one try of a step came to.
struct StepOutcome
{
    enum Kind { Done, NotYet, Failed };

    Kind kind = Done;
    QString detail;  ///< NotYet: what is there instead (named when patience runs out); Failed: why

    static StepOutcome done() { return {Done, QString()}; }
    static StepOutcome notYet(const QString &detail) { return {NotYet, detail}; }
    static StepOutcome failed(const QString &detail) { return {Failed, detail}; }
};

// One set-up step of a scene, tried on every tick of the runner until it is
// done, fails, or has waited patienceMs.
struct Step
{
    static constexpr int DefaultPatienceMs = 10000;

    QString what;  ///< "click connectButton": names the step in a failure
    std::function<StepOutcome(Stage &)> attempt;
    int patienceMs = DefaultPatienceMs;
};

using Steps = std::vector<Step>;

// The steps scenes are made of. Widgets are named by object name or path (see
// WidgetPath); texts by their translation context and English source, so that
// the same scene plays in every language.
namespace Do {

// Presses and releases the left button in the middle of the widget, as the
// user would; the widget must be visible and enabled.
Step click(const QString &path);
// Clicks the row of a list widget whose text is `source` as translated in `context`.
Step clickItem(const QString &listPath, const char *context, const char *source);
// Moves the pointer (no button held) to where(widget), in widget coordinates.
Step hover(const QString &path, const QString &where, std::function<QPoint(QWidget *)> position);
// Closes the window the widget is in (a dialog is rejected) and waits until it is hidden.
Step closeWindow(const QString &path);
// Gives the window of a named widget an object name, for windows built without one.
Step nameWindowOf(const QString &path, const QString &windowName);

// Does `action` once, e.g. gives the module a fault through Stage::module().
Step act(const QString &what, std::function<void(Stage &)> action);

// Waits until the widget is visible.
Step waitForVisible(const QString &path, int patienceMs = Step::DefaultPatienceMs);
// Waits until a label (or button) shows `source` as translated in `context`.
Step waitForText(const QString &path, const char *context, const char *source,
                 int patienceMs = Step::DefaultPatienceMs);
// Waits until `condition` holds; it says what it sees when it does not (NotYet)
// or why waiting is pointless (Failed).
Step waitUntil(const QString &what, std::function<StepOutcome(Stage &)> condition,
               int patienceMs = Step::DefaultPatienceMs);

// Connects to the simulated module as the user does (COM1 is chosen from
// sys.ini) and waits until the status bar says so and the settings page shows
// the module's values.
Steps connectToModule();

} // namespace Do

// Conditions for Do::waitUntil. The text of a widget is a label's or a
// button's text, or a text field's plain text.
namespace Check {

StepOutcome textIs(const QString &path, const QString &expected);
StepOutcome textContains(const QString &path, const QString &part);

} // namespace Check

// The steps of `first`, then those of `then`.
Steps operator+(Steps first, const Steps &then);

#endif
