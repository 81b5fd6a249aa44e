#pragma once
// A UiPort for tests of the core: records what a command asked of the window
// and answers questions as told.
#include <QList>
#include <QPair>

#include "filelist/Columns.h"
#include "filelist/UiPort.h"

namespace kelmora::test {

class RecordingUi : public UiPort {
public:
    QList<Text> log;                                           // every appended text, in order
    QList<QPair<Text, Text>> messages;                         // (text, title) of every box shown
    QList<QPair<int, int>> widthCalls;                         // (column, pixels) in order
    int widths[ColumnCount] = {100, 100, 50, 80, 50, 80, 80};  // as last set
    bool answerYes = true;
    qint64 cancelAfter = -1;  // keepResponsive answers false from this many calls on
    qint64 responsiveCalls = 0;
    int endCalls = 0;
    qint64 waitingCalls = 0;
    QList<Text> waits;  // the texts keepWaiting was given, each where it changed

    Text logText() const {
        Text all;
        for (const Text& t : log) all += t;
        return all;
    }

    void appendLog(const Text& text) override { log.append(text); }
    void setColumnWidth(int column, int pixels) override {
        widthCalls.append({column, pixels});
        widths[column] = pixels;
    }
    void inform(const Text& text, const Text& title) override { messages.append({text, title}); }
    bool askYesNo(const Text& text, const Text& title) override {
        messages.append({text, title});
        return answerYes;
    }
    bool keepResponsive(qint64, qint64) override {
        ++responsiveCalls;
        return cancelAfter < 0 || responsiveCalls < cancelAfter;
    }
    bool keepWaiting(qint64, qint64, const Text& waitingOn) override {
        ++waitingCalls;
        if (waits.isEmpty() || waits.back() != waitingOn) waits.append(waitingOn);
        return cancelAfter < 0 || responsiveCalls < cancelAfter;
    }
    void endLongCommand() override { ++endCalls; }
};

}  // namespace kelmora::test
