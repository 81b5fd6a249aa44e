#pragma once
// Character classes, the two rebuild filters and pinyin readings.
#include "text/Text.h"

namespace kelmora {

enum class CharClass { Digit, Letter, Symbol, Space, Hanzi };
// "数字", "字母", "符号", "空格", "文字".
Text charClassName(CharClass c);
// Class of one character (one byte, or a byte of 0x80 or above with the next).
CharClass charClassOf(const Text& ch);

// The check boxes of "附选框", read when the preview is clicked.
struct KeepOptions {
    bool letters = true;    // 选择框3 原字母保留
    bool digits = true;     // 选择框5 原数字保留
    bool symbols = true;    // 选择框4 原符号保留
    bool pinyin = false;    // 选择框6 汉字变字母
    bool initials = false;  // 选择框7 取汉字首字母
};
Text KeepFilter(const Text& t, const KeepOptions& o);

// The class radio buttons of page "删除", read when the preview is clicked.
struct DropOptions {
    bool letters = false;  // 单选框8 删除所有英文字母
    bool hanzi = false;    // 单选框9 删除所有汉字
    bool digits = false;   // 单选框10 删除所有数字
    bool symbols = false;  // 单选框11 删除所有符号
};
Text DropFilter(const Text& t, const DropOptions& o);

// The n-th reading (n below 1 counts as 1) of the text's first character, "" when none.
Text PinyinReading(const Text& t, int n);
// Capitalised first readings of the text's byte pairs: 中 gives "Zhong".
Text PinyinCapitalize(const Text& t);

}  // namespace kelmora
