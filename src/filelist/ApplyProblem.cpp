#include "filelist/ApplyProblem.h"

namespace kelmora {

const Text& applyProblemText(ApplyProblem problem) {
    static const Text texts[] = {
        lit("与前面的文件改成了同一个名字，执行时会失败"),
        lit("已有文件使用这个名字，执行时会失败"),
        lit("新文件名无效（为空、含有 / 、过长或含有无法转换的字符），执行时会失败"),
        lit("原文件已不在，执行时会失败"),
        lit("文件夹不允许改名，执行时会失败"),
        lit("文件属于其他用户，所在文件夹只许主人改名，执行时会失败"),
        lit("没有预览的新文件名，执行时不改名，状态显示失败"),
        lit("文件夹已不是载入时的那个文件夹（被移走或换成了别处的链接），执行时会失败"),
        lit("文件系统拒绝改名，执行时会失败"),
    };
    return texts[int(problem)];
}

}  // namespace kelmora
