#pragma once
// What a command of the core may ask of the window around it. The widgets
// layer implements it with the real log panel, list view and message boxes;
// tests implement it with a recorder.
#include "text/Text.h"

namespace kelmora {

class UiPort {
public:
    virtual ~UiPort() = default;

    // Appends a text at the end of the log panel and scrolls it into view.
    virtual void appendLog(const Text& text) = 0;

    virtual void setColumnWidth(int column, int pixels) = 0;

    // A message box with one OK button and no icon.
    virtual void inform(const Text& text, const Text& title) = 0;
    // A question with Yes and No buttons and no icon; true for Yes.
    virtual bool askYesNo(const Text& text, const Text& title) = 0;

    // Called by long commands between two files. Keeps the window painted
    // (pending events handled at least every 100 ms) and, once the command has
    // run for about a second, shows its progress with a way to cancel.
    // Returns false once the user has cancelled. Cheap to call per file.
    virtual bool keepResponsive(qint64 done, qint64 total) = 0;
    // Called by long commands while they wait for work done elsewhere (calls
    // to the file system on a thread of their own), about every 20 ms. Keeps
    // the window answering as keepResponsive does, but is no step of the
    // command. `waitingOn`, when not empty, says what a call has waited on
    // for a while (a share that does not answer) and is shown in place of
    // the count until the next step. False once the user has cancelled.
    virtual bool keepWaiting(qint64 done, qint64 total, const Text& waitingOn) = 0;
    // Called once when a long command ends, to take its progress display down.
    virtual void endLongCommand() = 0;
};

}  // namespace kelmora
