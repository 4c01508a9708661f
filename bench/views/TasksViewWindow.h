#pragma once
// The tasks view shown in a console-sized window, as the console holds it.

#include "BackgroundTasksView.h"

#include <QApplication>
#include <QWidget>

struct TasksViewWindow {
    QWidget window;
    Gadra::CWnd frame;
    CBackgroundTasksView view;
    TasksViewWindow()
    {
        window.resize(1280, 800);
        frame.Attach(&window, false);
        view.Create(&frame);
        view.ShowWindow(Gadra::SW_SHOW);
        window.show();
    }
    ~TasksViewWindow() { frame.Detach(); }
    TasksViewWindow(const TasksViewWindow&) = delete;
    TasksViewWindow& operator=(const TasksViewWindow&) = delete;
};
