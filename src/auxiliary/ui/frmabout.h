#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace mercanta {

// The program's title and version on its artwork; modal, closed by OK,
// Enter or Escape.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *owner);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *lblTitle;
    QLabel *lblVersion;
    QPushButton *cmdOK;
};

} // namespace mercanta
