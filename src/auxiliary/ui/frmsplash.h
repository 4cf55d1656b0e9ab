#pragma once

#include "common/ui/waitcursor.h"

#include <QPixmap>
#include <QWidget>
#include <optional>

namespace mercanta {

// The start-up window: frameless, centred, the ledger wallpaper tiled behind
// the artwork. The hourglass stands while it exists; closing it restores the
// pointer and deletes it, so a QPointer tells whether it still exists.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);
    ~frmSplash() override;

    // The block of the wallpaper that is repeated, never scaled.
    static constexpr int TileWidth = 200;
    static constexpr int TileHeight = 130;
    QPixmap tile() const { return m_tile; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restorePointer();

    QPixmap m_tile;
    std::optional<WaitCursor> m_wait; // from shown until closed
};

} // namespace mercanta
