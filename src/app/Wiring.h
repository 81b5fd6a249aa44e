#pragma once
// The window is put together in steps, one file each: the controls, then the
// handlers of each group of commands.
namespace kelmora {

class MainWindow;
struct WindowControls;

WindowControls buildControls(MainWindow& w);  // every control of the window and its pages
void wireSelection(MainWindow& w);            // 全 选, 反 选, 清空列表
void wireLoading(MainWindow& w);              // 载入文件目录 and drops
void wirePrep(MainWindow& w);                 // extension filter, sort by age
void wireRules(MainWindow& w);                // the four 预 览 buttons
void wireApply(MainWindow& w);                // 开 始, one-click restore, extension change
void startUpdateCheck(MainWindow& w);         // the background update check, once per run
void wireHistory(MainWindow& w);              // page 工具箱, and the question after a crash at start

}  // namespace kelmora
