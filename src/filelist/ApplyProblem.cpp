/*
 * Maps each ApplyProblem to the sentence shown as the new name's tool tip. The sentences are built
 * once into a static table that the enum's value indexes. The refused-character problems share one
 * sentence, with only the named character changed.
 */
#include "filelist/ApplyProblem.h"

#include <iterator>

namespace kelmora {

namespace {

// The refusal of one character, named as the user types it.
Text refusedCharacter(const char* shown) {
    return lit("U 盘、存储卡和 Windows 磁盘的文件系统不允许文件名里有字符 ") + lit(shown) + lit(" ，执行时会失败");
}

}  // namespace

const Text& applyProblemText(ApplyProblem problem) {
    // The entries must follow the enum's declaration order, since the problem's value is the array
    // index; a new enum value needs its text at the same position.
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
        refusedCharacter("\\"),
        refusedCharacter(":"),
        refusedCharacter("*"),
        refusedCharacter("?"),
        refusedCharacter("\""),
        refusedCharacter("<"),
        refusedCharacter(">"),
        refusedCharacter("|"),
        lit("这个文件夹所在的文件系统不允许文件名里有控制字符，执行时会失败"),
        lit("这个文件夹所在的文件系统只接受英文字母、数字和英文符号，不允许汉字等其他字符，执行时会失败"),
        lit("U 盘、存储卡和 Windows 磁盘的文件系统不允许文件名以 . 结尾，执行时会失败"),
        lit("U 盘、存储卡和 Windows 磁盘的文件系统不允许文件名以空格结尾，执行时会失败"),
        lit("Windows 磁盘不允许 CON、PRN、AUX、NUL、COM1、LPT1 这类保留名做文件名，执行时会失败"),
        lit("新文件名太长，这个文件夹所在的文件系统一般最多允许 255 个字节（约 85 个汉字），执行时会失败"),
        lit("新文件名太长，U 盘、存储卡和 Windows 磁盘的文件系统最多允许 255 个字符，执行时会失败"),
        lit("已有文件使用这个名字（这个文件夹不区分大小写，只差大小写也算同名），执行时会失败"),
    };
    // Only the count is checked against the last value, TargetExistsAnyCase, so two swapped
    // entries would still compile.
    static_assert(std::size(texts) == size_t(ApplyProblem::TargetExistsAnyCase) + 1);
    return texts[int(problem)];
}

}  // namespace kelmora
