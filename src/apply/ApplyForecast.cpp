#include "apply/ApplyForecast.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "apply/NameCheck.h"

namespace kelmora {

std::optional<FolderState> readFolderState(const Text& folder) {
    const std::optional<QByteArray> path = toFileName(folder);
    if (!path || path->isEmpty()) return std::nullopt;
    DIR* dir = opendir(path->constData());
    if (!dir) return std::nullopt;
    FolderState state;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        // A name that is not valid UTF-8 can equal no name of ours.
        if (std::optional<Text> t = fromFileName(name, qsizetype(strlen(name))))
            state.names.insert(std::move(*t), false);
    }
    state.writable = faccessat(dirfd(dir), ".", W_OK | X_OK, AT_EACCESS) == 0;
    closedir(dir);
    return state;
}

std::vector<std::optional<ApplyProblem>> forecastApply(const FileListModel& list,
                                                       QHash<Text, FolderState> folders) {
    std::vector<std::optional<ApplyProblem>> out(size_t(list.count()));
    // The folders become what applying would leave, row by row.
    QHash<Text, FolderState>& now = folders;
    for (int r = 0; r < list.count(); ++r) {
        const FileRow& row = list.row(r);
        if (!wouldApply(row)) continue;
        const auto& cells = row.cells;
        const Text to = cells[ColNewName] + cells[ColExtension];
        if (newNameProblem(to)) {
            out[size_t(r)] = ApplyProblem::InvalidName;
            continue;
        }
        auto folder = now.find(cells[ColFolder]);
        const Text from = cells[ColCurrentName] + cells[ColExtension];
        // A name an earlier row puts there holds that row's file, not this one's.
        bool sourceThere = false;
        if (folder != now.end()) {
            const auto source = folder->names.constFind(from);
            sourceThere = source != folder->names.cend() && !*source;
        }
        if (!sourceThere) {
            out[size_t(r)] = ApplyProblem::SourceMissing;
            continue;
        }
        if (to == from) continue;  // nothing to do on disk
        if (!folder->writable) {
            out[size_t(r)] = ApplyProblem::FolderReadOnly;
        } else if (const auto taken = folder->names.constFind(to); taken != folder->names.cend()) {
            out[size_t(r)] = *taken ? ApplyProblem::DuplicateTarget : ApplyProblem::TargetExists;
        } else {
            folder->names.remove(from);
            folder->names.insert(to, true);
        }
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
    };
    return texts[int(problem)];
}

int markApplyProblems(FileListModel& list) {
    QHash<Text, FolderState> folders;
    QSet<Text> unreadable;
    bool anyBefore = false;
    for (int r = 0; r < list.count(); ++r) {
        const FileRow& row = list.row(r);
        anyBefore = anyBefore || !row.applyProblem.isEmpty();
        if (!wouldApply(row)) continue;
        const Text& folder = row.cells[ColFolder];
        if (folders.contains(folder) || unreadable.contains(folder)) continue;
        if (std::optional<FolderState> state = readFolderState(folder))
            folders.insert(folder, std::move(*state));
        else
            unreadable.insert(folder);
    }
    if (folders.isEmpty() && unreadable.isEmpty() && !anyBefore) return 0;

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

}  // namespace kelmora
