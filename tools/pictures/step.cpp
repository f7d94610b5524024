/*
 * Builds the Step values that scenes are made of, and the Check conditions those steps wait on.
 * Each step holds a lambda that the runner calls on every try, and it answers Done, NotYet (try
 * again until patience runs out) or Failed (stop at once). Most steps look their widget up afresh
 * by path through WidgetPath on each try, so a widget that is built, replaced or shown later is
 * still found. Clicks go through Stage::post, so a click that opens a modal window does not hold
 * up the try. Expected texts are translated from their English source, and connectToModule chains
 * four such steps into the user's way of connecting.
 */
#include "step.h"

#include "simulatedmodule.h"
#include "stage.h"
#include "widgetpath.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace {

// The widget at `path` as a T, or the reason there is none.
template <typename T>
T *lookUp(const QString &path, QString *error)
{
    // A path that answers no widget, or several, leaves WidgetPath's own message in *error.
    const WidgetPath::Found found = WidgetPath::find(path);
    if (!found.widget) {
        *error = found.error;
        return nullptr;
    }
    T *widget = qobject_cast<T *>(found.widget);
    // A widget of the wrong class also gives nullptr, with both class names in the message, e.g. a
    // QLabel looked up as a QSpinBox.
    if (!widget) {
        *error = QStringLiteral("\"%1\" is a %2, not a %3")
                     .arg(path, QLatin1String(found.widget->metaObject()->className()),
                          QLatin1String(T::staticMetaObject.className()));
    }
    return widget;
}

// An empty result means the widget can take input; callers turn any message into NotYet, because a
// widget may be shown or enabled on a later tick.
QString usableProblem(const QWidget *widget, const QString &path)
{
    if (!widget->isVisible())
        return QStringLiteral("\"%1\" is not shown").arg(path);
    if (!widget->isEnabled())
        return QStringLiteral("\"%1\" is disabled").arg(path);
    return QString();
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &position, Qt::MouseButton button)
{
    // Only a press reports the button as held; a release or a move reports no button, as a real
    // release or plain move would.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, held, Qt::NoModifier);
    // sendEvent delivers synchronously, so the widget's handler has run by the time this returns.
    QCoreApplication::sendEvent(widget, &event);
}

// Posted: a click that opens a modal window returns only when that window closes.
void postClick(Stage &stage, QWidget *widget, const QPoint &position)
{
    // The QPointer becomes null if the widget is deleted before the posted input runs; it is
    // checked again before the release because the press itself may close and delete the widget.
    stage.post([target = QPointer<QWidget>(widget), position] {
        if (target)
            sendMouse(target, QEvent::MouseButtonPress, position, Qt::LeftButton);
        if (target)
            sendMouse(target, QEvent::MouseButtonRelease, position, Qt::LeftButton);
    });
}

// What the widget shows as text; false when it is no widget with a text.
bool shownText(const QWidget *widget, QString *text)
{
    // The four classes tried do not derive from one another, so at most one branch applies; a spin
    // box or combo box gives false.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        *text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        *text = button->text();
    else if (const auto *field = qobject_cast<const QLineEdit *>(widget))
        *text = field->text();
    else if (const auto *edit = qobject_cast<const QTextEdit *>(widget))
        *text = edit->toPlainText();
    else
        return false;
    return true;
}

StepOutcome compareText(const QString &path, const std::function<bool(const QString &)> &matches,
                        const QString &wanted)
{
    QString error;
    QWidget *widget = lookUp<QWidget>(path, &error);
    // A widget that does not exist yet fails at once rather than waiting; only a differing text is
    // NotYet.
    if (!widget)
        return StepOutcome::failed(error);
    QString text;
    if (!shownText(widget, &text)) {
        return StepOutcome::failed(QStringLiteral("\"%1\" is a %2, which shows no text")
                                       .arg(path, QLatin1String(widget->metaObject()->className())));
    }
    if (matches(text))
        return StepOutcome::done();
    // The shown text is cut to its first 200 characters so that a long text edit does not swamp
    // the message.
    return StepOutcome::notYet(QStringLiteral("%1 shows \"%2\", not %3").arg(path, text.left(200), wanted));
}

} // namespace

namespace Do {

Step click(const QString &path)
{
    return {QStringLiteral("click %1").arg(path), [path](Stage &stage) {
                QString error;
                QWidget *widget = lookUp<QWidget>(path, &error);
                // A bad path fails the step, while a hidden or disabled widget only delays it.
                if (!widget)
                    return StepOutcome::failed(error);
                const QString problem = usableProblem(widget, path);
                if (!problem.isEmpty())
                    return StepOutcome::notYet(problem);
                // The step is Done as soon as the click is posted; the click's effect is for a
                // later wait step to see.
                postClick(stage, widget, widget->rect().center());
                return StepOutcome::done();
            }};
}

Step clickItem(const QString &listPath, const char *context, const char *source)
{
    // source serves both as the English text in the step's name and, translated in context, as the
    // row text looked for; both pointers are kept as given, so they must outlive the step, as
    // string literals do.
    return {QStringLiteral("click \"%1\" in %2").arg(QLatin1String(source), listPath),
            [listPath, context, source](Stage &stage) {
                QString error;
                auto *list = lookUp<QListWidget>(listPath, &error);
                if (!list)
                    return StepOutcome::failed(error);
                const QString problem = usableProblem(list, listPath);
                if (!problem.isEmpty())
                    return StepOutcome::notYet(problem);
                const QString text = QCoreApplication::translate(context, source);
                const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
                // A missing row fails at once instead of waiting, and among several equal rows the
                // first is clicked.
                if (items.isEmpty())
                    return StepOutcome::failed(QStringLiteral("no row \"%1\" in %2").arg(text, listPath));
                // Item rectangles are in viewport coordinates, so the click goes to the viewport
                // rather than to the list itself.
                postClick(stage, list->viewport(), list->visualItemRect(items.first()).center());
                return StepOutcome::done();
            }};
}

Step hover(const QString &path, const QString &where, std::function<QPoint(QWidget *)> position)
{
    return {QStringLiteral("point at %1 of %2").arg(where, path), [path, position](Stage &) {
                QString error;
                QWidget *widget = lookUp<QWidget>(path, &error);
                if (!widget)
                    return StepOutcome::failed(error);
                // Only visibility is required here; a disabled widget still receives the move.
                if (!widget->isVisible())
                    return StepOutcome::notYet(QStringLiteral("\"%1\" is not shown").arg(path));
                const QPoint point = position(widget);
                // A point outside the widget fails at once without retrying; e.g. QPoint(w, h) for
                // a widget of size w×h lies just outside its rect.
                if (!widget->rect().contains(point)) {
                    return StepOutcome::failed(
                        QStringLiteral("(%1, %2) lies outside %3").arg(point.x()).arg(point.y()).arg(path));
                }
                // The move is sent directly rather than posted, since it runs synchronously and
                // returns before the step does.
                sendMouse(widget, QEvent::MouseMove, point, Qt::NoButton);
                return StepOutcome::done();
            }};
}

Step closeWindow(const QString &path)
{
    return {QStringLiteral("close the window of %1").arg(path), [path](Stage &) {
                QString error;
                QWidget *widget = lookUp<QWidget>(path, &error);
                if (!widget)
                    return StepOutcome::failed(error);
                QWidget *window = widget->window();
                // An already hidden window counts as done, so a retry after a successful close
                // passes, as does a window that was closed some other way.
                if (!window->isVisible())
                    return StepOutcome::done();
                window->close();
                // The window can refuse close(); in that case the next try calls it again.
                return window->isVisible() ? StepOutcome::notYet(QStringLiteral("it stays open"))
                                           : StepOutcome::done();
            }};
}

Step nameWindowOf(const QString &path, const QString &windowName)
{
    return {QStringLiteral("name the window of %1 \"%2\"").arg(path, windowName), [path, windowName](Stage &) {
                QString error;
                QWidget *widget = lookUp<QWidget>(path, &error);
                if (!widget)
                    return StepOutcome::failed(error);
                QWidget *window = widget->window();
                // Naming a window again with the same name is allowed, so the step can be retried;
                // a window that already has a different name fails the step.
                if (!window->objectName().isEmpty() && window->objectName() != windowName) {
                    return StepOutcome::failed(
                        QStringLiteral("its window is named \"%1\" already").arg(window->objectName()));
                }
                window->setObjectName(windowName);
                return StepOutcome::done();
            }};
}

Step act(const QString &what, std::function<void(Stage &)> action)
{
    return {what, [action = std::move(action)](Stage &stage) {
                // The action runs synchronously inside the try, and the step always reports Done,
                // so the action runs exactly once.
                action(stage);
                return StepOutcome::done();
            }};
}

Step waitForVisible(const QString &path, int patienceMs)
{
    return waitUntil(QStringLiteral("%1 shown").arg(path), [path](Stage &) {
        const WidgetPath::Found found = WidgetPath::find(path);
        // Unlike the other steps, a path that finds nothing is NotYet here, since the widget may
        // be built later.
        if (!found.widget)
            return StepOutcome::notYet(found.error);
        return found.widget->isVisible() ? StepOutcome::done() : StepOutcome::notYet(QStringLiteral("hidden"));
    }, patienceMs);
}

Step waitForText(const QString &path, const char *context, const char *source, int patienceMs)
{
    return waitUntil(QStringLiteral("%1 shows \"%2\"").arg(path, QLatin1String(source)),
                     [path, context, source](Stage &) {
                         // The translation is looked up on every try, in whatever language was
                         // loaded; the step's name keeps the English source.
                         return Check::textIs(path, QCoreApplication::translate(context, source));
                     },
                     patienceMs);
}

Step waitUntil(const QString &what, std::function<StepOutcome(Stage &)> condition, int patienceMs)
{
    // The condition becomes the step's attempt unchanged; with the default patience the step gives
    // up after 10000 ms.
    return {QStringLiteral("wait until %1").arg(what), std::move(condition), patienceMs};
}

Steps connectToModule()
{
    // The link's time-out and a loaded machine: connecting may take seconds.
    constexpr int connectPatienceMs = 30000;
    // The first wait compares portBox with the simulated module's own port name and has the
    // default 10 s; the two waits after the click each have 30 s.
    return {
        waitUntil(QStringLiteral("the module's port is chosen in portBox"), [](Stage &stage) {
            QString error;
            auto *box = lookUp<QComboBox>(QStringLiteral("portBox"), &error);
            if (!box)
                return StepOutcome::failed(error);
            return box->currentText() == stage.module().portName()
                       ? StepOutcome::done()
                       : StepOutcome::notYet(QStringLiteral("it shows \"%1\"").arg(box->currentText()));
        }),
        click(QStringLiteral("connectButton")),
        waitForText(QStringLiteral("statusLabel"), "statusWidget", "Connected", connectPatienceMs),
        waitUntil(QStringLiteral("the settings page shows the module's values"), [](Stage &stage) {
            const OsdParameters &expected = stage.setup().parameters;
            // Only these four integer alarms are compared; voltageAlarm and the indents are not.
            const struct { const char *name; int value; } boxes[] = {
                {"spinBoxSatNum", expected.satCountAlarm},
                {"spinBoxDistance", expected.distanceAlarm},
                {"spinBoxHeightMin", expected.heightMinAlarm},
                {"spinBoxHeightMax", expected.heightMaxAlarm},
            };
            for (const auto &box : boxes) {
                QString error;
                auto *spinBox = lookUp<QSpinBox>(QLatin1String(box.name), &error);
                if (!spinBox)
                    return StepOutcome::failed(error);
                // The first box that differs is reported, e.g. "spinBoxSatNum shows 0, not 6"
                // against the demo's satCountAlarm of 6.
                if (spinBox->value() != box.value) {
                    return StepOutcome::notYet(
                        QStringLiteral("%1 shows %2, not %3").arg(QLatin1String(box.name)).arg(spinBox->value()).arg(box.value));
                }
            }
            return StepOutcome::done();
        }, connectPatienceMs),
    };
}

} // namespace Do

namespace Check {

StepOutcome textIs(const QString &path, const QString &expected)
{
    // The lambdas capture by reference, which works because compareText calls them before it
    // returns.
    return compareText(path, [&](const QString &text) { return text == expected; },
                       QStringLiteral("\"%1\"").arg(expected));
}

StepOutcome textContains(const QString &path, const QString &part)
{
    return compareText(path, [&](const QString &text) { return text.contains(part); },
                       QStringLiteral("a text with \"%1\"").arg(part));
}

} // namespace Check

Steps operator+(Steps first, const Steps &then)
{
    // first is taken by value, so neither argument changes; e.g. connectToModule() +
    // Steps{click(...)} gives five steps in that order.
    first.insert(first.end(), then.begin(), then.end());
    return first;
}
