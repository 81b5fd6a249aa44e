#pragma once
// Thirty file names as a Chinese desktop holds them: hanzi, ASCII of every
// width (W and M as wide as i and l in the program's face), full-width
// punctuation, short and long. Used to fill the list in the window tests and
// the screenshots.
#include <array>

namespace kelmora::testdata {

inline constexpr std::array<const char*, 30> kMixedNames = {
    "IMG_20230815_142233.jpg",
    "会议纪要_第3版.docx",
    "q0_weekly-report.xlsx",
    "photo 海边 WWW MMM.png",
    "项目Alpha计划书（终稿）.pdf",
    "README",
    "phase2_设计说明.txt",
    "2024年度财务报表_final_v2.xlsx",
    "MMMMMMMMMMMMMMMMMMMM.txt",
    "iiiiiiiiiiiiiiiiiiii.txt",
    "新建文本文档.txt",
    "新建文本文档 (2).txt",
    "Track 01 - 月亮代表我的心.mp3",
    "课件-Chapter_07-习题解答.pptx",
    "scan0001.tif",
    "合同扫描件WM-2023-0098.pdf",
    "【重要】通知 Notice.doc",
    "张三_简历_ZhangSan_CV.pdf",
    "data_backup_2025-01-31.zip",
    "演示文稿1.pptx",
    "Screenshot from 2024-05-06 10-22-33.png",
    "旅行照片：西湖.jpg",
    "WeChat_Files_微信文件.rar",
    "x.c",
    "长长长长长长长长长长长长长长长长长长长长.txt",
    "mix中En文Mi混x排.md",
    "Q3销售数据(华东区).csv",
    "论文_初稿_v0.9",
    "OK.wav",
    "备份~临时文件.tmp",
};

}  // namespace kelmora::testdata
