/*
 * Tracks the link state and edits made while not connected, choosing the note the settings page
 * shows. follow is called with each link state, edited with each user change, and noteText turns
 * the current note into the page's message.
 */
#include "shownvaluesstate.h"

bool ShownValuesState::follow(bool nowConnected)
{
    // Kept to report whether the note changed, so the page refreshes only then.
    const Note before = shownNote;
    // Only the change to connected resets the note; reporting connected again keeps EditsDiscarded
    // until the next edit.
    if (nowConnected && !connected) {
        // The connection starts by reading the module's values: they replace any edit.
        shownNote = offlineEdits ? Note::EditsDiscarded : Note::None;
        offlineEdits = false;
        everConnected = true;
    } else if (!nowConnected) {
        // everConnected stays false until the first connection, which gives NeverRead before that.
        shownNote = everConnected ? Note::FromLastConnection : Note::NeverRead;
    }
    connected = nowConnected;
    return shownNote != before;
}

void ShownValuesState::edited()
{
    // Recorded until the next connection replaces the values.
    if (!connected)
        offlineEdits = true;
    else if (shownNote == Note::EditsDiscarded)
        shownNote = Note::None;  // said once; a new edit is the user's answer
}

QString ShownValuesState::noteText() const
{
    switch (shownNote) {
    case Note::None:
        // None has no message and falls through to the empty string.
        break;
    case Note::NeverRead:
        return tr("Not connected: no values were read from the module yet. Changes made now are not sent: the "
                  "module's values replace them when it connects.");
    case Note::FromLastConnection:
        return tr("Not connected: the values shown are from the last connection. Changes made now are not sent: "
                  "the module's values replace them when it connects.");
    case Note::EditsDiscarded:
        return tr("The changes made while not connected were discarded: the page shows the module's values.");
    }
    return QString();
}
