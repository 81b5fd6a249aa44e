#pragma once
// What the apply forecast knows of one folder: the names in it and what the
// folder lets us do. Plain data, so a forecast can be worked out (and tested)
// without touching the disk.
#include <QHash>
#include <QSet>
#include <vector>

#include "apply/FileSystemRules.h"
#include "apply/NameSet.h"
#include "text/Text.h"

namespace kelmora {

// The bytes under which a name (as the file system holds it) is compared
// with the other names of its folder. A folder that ignores letter case
// holds one file for "a.txt" and "A.TXT": there the key is the name
// case-folded (full Unicode simple folding, as close as we get to what such
// file systems do). A name that is not valid UTF-8 keeps its bytes behind a
// NUL, which no valid name's key has.
// Where case counts the key is the name itself, sharing (or borrowing) its
// bytes: a key kept beyond the look-up goes through keptKey.
QByteArray nameKey(const QByteArray& name, bool ignoresCase);
inline QByteArray keptKey(const QByteArray& key) { return QByteArray(key.constData(), key.size()); }

struct FolderState {
    // Every name in the folder, by nameKey.
    NameSet names;
    bool writable = true;
    // The folder treats names that differ only in letter case as one name.
    bool ignoresCase = false;
    // Names (by key) whose file we may not rename here: a sticky folder
    // (like /tmp) that is not ours, and the file belongs to someone else.
    QSet<QByteArray> othersFiles;
    // Names (by key) whose file has more than one hard link. Gathered only
    // in folders that ignore case, where it decides a case-only rename.
    QSet<QByteArray> multiLinked;
    // What its file system refuses in a name.
    FileSystemRules rules;

    // Adds a name that is in the folder now.
    void addName(const QByteArray& name) { names.insert(nameKey(name, ignoresCase)); }
};

// The folders of the rows: each folder text of the list leads to the state
// of the folder it names. Texts that name one folder (through a symbolic
// link, or spelt two ways) lead to one state, so a rename seen through one
// text is seen through the other.
struct FolderStates {
    QHash<Text, int> byText;  // folder text -> index in states
    std::vector<FolderState> states;
    // Folder texts that lead to another folder than the one loaded there.
    QSet<Text> changed;
};

}  // namespace kelmora
