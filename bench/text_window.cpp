// A baseline for start-up that draws text: a Qt main window with a menu bar,
// a tree of a few text items and a status text, shown the same way as the
// explorer, so that loading the fonts counts on both sides.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Text window"));
    for (const char *title : {"&File", "&Edit", "&View", "&Help"}) {
        QMenu *menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        menu->addAction(QStringLiteral("Open"));
        menu->addAction(QStringLiteral("Close"));
    }
    auto *tree = new QTreeWidget(&window);
    tree->setHeaderHidden(true);
    auto *root = new QTreeWidgetItem(tree, {QStringLiteral("Everything")});
    for (const char *text : {"Sales Products", "Sales Aids", "Clients", "Distributors", "Suppliers"})
        new QTreeWidgetItem(root, {QString::fromLatin1(text)});
    tree->expandAll();
    window.setCentralWidget(tree);
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(433, 433);
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
