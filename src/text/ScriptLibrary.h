#pragma once
// The script library's four string functions, natively, on UTF-16 code
// units. Each gives exactly what the library's one-liner computes in an
// ECMAScript engine (String length, indexOf, slice), including its clamping
// of positions and its counting of negative ones from the end. Numbers are
// 64-bit so that the arithmetic never wraps, as it does not in the engine.
//
// The results are views into the argument and may begin or end inside a
// surrogate pair; converting them to a program text drops the half.
#include <QStringView>

namespace kelmora::script {

// 取字符串长度(t): t.length
qint64 Length(QStringView t);
// 寻找字符串(t, r, i): t.indexOf(r, i - 1) + 1, so 0 when absent.
qint64 Find(QStringView t, QStringView r, qint64 i);
// 取字符串左边(t, s): t.slice(0, s)
QStringView Left(QStringView t, qint64 s);
// 取字符串右边(t, s): t.slice(t.length - s)
QStringView Right(QStringView t, qint64 s);

}  // namespace kelmora::script
