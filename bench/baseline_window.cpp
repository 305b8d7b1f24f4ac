// The yardstick for the whole program's start-up and memory: the least a Qt program that shows Chinese text does,
// an empty window with one label. It marks its first frame as the program does.
#include "engine/first_frame_mark.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("baseline");
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("维岚"));
    dravik::engine::markFirstFrame(window);
    window.show();
    return QApplication::exec();
}
