#include "apply/ApplyForecast.h"

#include "apply/ForecastCache.h"
#include "apply/NameCheck.h"

namespace kelmora {
namespace {

// Whether a row's new name (with its extension) is the given name, without
// putting the two together.
bool newNameIs(const FileRow& row, const Text& name) {
    const Text& base = row.cells[ColNewName];
    const Text& extension = row.cells[ColExtension];
    return name.size() == base.size() + extension.size() && name.startsWith(base) && name.endsWith(extension);
}

}  // namespace

std::vector<std::optional<ApplyProblem>> forecastApply(const FileListModel& list, FolderStates folders) {
    std::vector<std::optional<ApplyProblem>> out(size_t(list.count()));
    // The paths earlier rows renamed a file to, as a batch keeps them: a row
    // whose present path is one of them would take that row's file, and
    // fails. By a hash of folder text and name, confirmed against the row.
    QMultiHash<size_t, int> placed;
    const Text* lastText = nullptr;
    FolderState* folder = nullptr;
    size_t folderSeed = 0;
    for (int r = 0; r < list.count(); ++r) {
        const FileRow& row = list.row(r);
        if (!wouldApply(row)) continue;
        const auto& cells = row.cells;
        const Text to = cells[ColNewName] + cells[ColExtension];
        if (newNameProblem(to)) {
            out[size_t(r)] = ApplyProblem::InvalidName;
            continue;
        }
        const Text& text = cells[ColFolder];
        if (!lastText || (lastText->constData() != text.constData() && *lastText != text)) {
            lastText = &text;
            // A name glued onto a folder without its '/' addresses a file of
            // the parent folder: applying refuses such a path.
            const int index = text.endsWith('/') ? folders.byText.value(text, -1) : -1;
            folder = index >= 0 ? &folders.states[size_t(index)] : nullptr;
            folderSeed = qHash(text);
        }
        if (!folder) {
            out[size_t(r)] = ApplyProblem::SourceMissing;
            continue;
        }
        const Text from = cells[ColCurrentName] + cells[ColExtension];
        const Text fromKey = nameKey(from, folder->ignoresCase);
        bool sourceThere = folder->names.contains(fromKey);
        if (sourceThere) {
            const auto [first, end] = std::as_const(placed).equal_range(qHash(from, folderSeed));
            for (auto p = first; p != end && sourceThere; ++p)
                sourceThere = !(list.row(*p).cells[ColFolder] == text && newNameIs(list.row(*p), from));
        }
        if (!sourceThere) {
            out[size_t(r)] = ApplyProblem::SourceMissing;
            continue;
        }
        if (to == from) continue;  // nothing to do on disk
        if (!folder->writable) {
            out[size_t(r)] = ApplyProblem::FolderReadOnly;
            continue;
        }
        if (folder->othersFiles.contains(fromKey)) {
            out[size_t(r)] = ApplyProblem::OthersFile;
            continue;
        }
        const Text toKey = nameKey(to, folder->ignoresCase);
        if (toKey == fromKey) {
            // Letter case only, where case is ignored: the name is the file's
            // own, and it takes the new spelling, unless other hard links
            // make the two names look like two entries.
            if (folder->multiLinked.contains(fromKey)) {
                out[size_t(r)] = ApplyProblem::TargetExists;
                continue;
            }
        } else if (const auto taken = folder->names.constFind(toKey); taken != folder->names.cend()) {
            out[size_t(r)] = *taken ? ApplyProblem::DuplicateTarget : ApplyProblem::TargetExists;
            continue;
        }
        folder->names.remove(fromKey);
        folder->names.insert(toKey, true);
        if (folder->multiLinked.remove(fromKey)) folder->multiLinked.insert(toKey);
        placed.insert(qHash(to, folderSeed), r);
    }
    return out;
}

Text applyProblemText(ApplyProblem problem) {
    static const Text texts[] = {
        lit("与前面的文件改成了同一个名字，执行时会失败"),
        lit("已有文件使用这个名字，执行时会失败"),
        lit("新文件名无效（为空、含有 / 、过长或含有无法转换的字符），执行时会失败"),
        lit("原文件已不在，执行时会失败"),
        lit("文件夹不允许改名，执行时会失败"),
        lit("文件属于其他用户，所在文件夹只许主人改名，执行时会失败"),
    };
    return texts[int(problem)];
}

int markApplyProblems(FileListModel& list, FolderStates folders) {
    bool any = false;
    for (int r = 0; r < list.count() && !any; ++r) any = wouldApply(list.row(r)) || !list.row(r).applyProblem.isEmpty();
    if (!any) return 0;

    const auto forecast = forecastApply(list, std::move(folders));
    int failing = 0;
    for (int r = 0; r < list.count(); ++r) {
        const auto& problem = forecast[size_t(r)];
        list.row(r).applyProblem = problem ? applyProblemText(*problem) : Text();
        failing += problem ? 1 : 0;
    }
    list.problemsChanged();
    return failing;
}

int markApplyProblems(FileListModel& list) {
    ForecastCache fresh;
    return markApplyProblems(list, fresh.read(list, false));
}

}  // namespace kelmora
