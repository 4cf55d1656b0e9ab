#pragma once

#include "common/twips.h"

#include <QRect>

namespace mercanta {

struct TwipRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
    bool operator==(const TwipRect &) const = default;
};

// The rectangle in pixels, its edges rounded as the twips are; never of negative size.
QRect toPixels(const TwipRect &r);

// What the explorer's layout starts from.
struct ExplorerLayoutInput {
    double x = 0; // left of the vertical splitter
    double y = 0; // top of the horizontal splitter
    double outerWidth = 0, outerHeight = 0; // W, H: the window with its frame
    double innerWidth = 0, innerHeight = 0; // IW, IH: the client area
    double sideBarWidth = 90;               // S
    bool toolbarVisible = true;
    double toolbarHeight = 420;
    bool statusBarVisible = true;
    double statusBarHeight = 270;
    bool treeShown = true;
    bool paneOpen = false;
};

// Where every pane goes. A measure that would come out negative is not
// applied: the control keeps what it had, as in `previous`.
struct ExplorerLayout {
    double x = 0, y = 0; // the splitter positions after clamping
    bool treeVisible = true;
    TwipRect toolbar;     // tlbExplorer, docked at the top
    TwipRect headerStrip; // stbLabels, under the toolbar
    TwipRect sideBar;     // picSideBar
    TwipRect tree;        // trvExplorer
    TwipRect list;        // lsvExplorer
    TwipRect vSplitter;   // imgVSplitter
    TwipRect vDragBar;    // picVSplitter
    TwipRect hSplitter;   // imgHSplitter
    TwipRect hDragBar;    // picHSplitter
    TwipRect infoPane;    // picInfoView
    TwipRect infoTabs;    // tbsInfo, inside the pane
    TwipRect infoText;    // rtfInfo, inside the pane
    TwipRect statusBar;   // stbExplorer, docked at the bottom
    double treePanelWidth = 0; // header panel "TreeView"
    double listPanelWidth = 0; // header panel "ListView"
    double sideBarLineTop = 0, sideBarLineBottom = 0; // linSideBar1/2

    // The controls as designed, before the first layout.
    static ExplorerLayout designed(double splitterLeft);
};

// The fifteen layout steps from two splitter positions.
ExplorerLayout SizeControls(const ExplorerLayoutInput &in, const ExplorerLayout &previous);

// A splitter's drag bar follows the mouse but stays 500 twips inside the
// window's outer extent (W for the vertical splitter, H for the horizontal one).
double splitterDragPosition(double hitAreaStart, double mouseOffset, double outerExtent);

// The smallest outer size the window keeps: 5000 x 6200.
struct OuterSize {
    double width = 0, height = 0;
    bool operator==(const OuterSize &) const = default;
};
constexpr double MinimumOuterWidth = 5000;
constexpr double MinimumOuterHeight = 6200;
OuterSize snapToMinimumSize(OuterSize outer);

} // namespace mercanta
