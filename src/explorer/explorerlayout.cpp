/*
 * Computes the places of the explorer window's parts in twips. designed() gives a starting layout,
 * and SizeControls() derives the next one from the window's sizes, the visible parts and the
 * layout before. Its steps must keep their order, as later ones read what earlier ones wrote: the
 * tree's height, for instance, feeds the list, the side bar and the information pane. toPixels()
 * converts a finished rectangle, and the last two functions limit a dragged splitter and a window
 * size.
 */
#include "explorer/explorerlayout.h"

#include <cmath>

namespace mercanta {

// Converts the edges and subtracts, rather than converting the size, so that two rectangles
// sharing an edge in twips also share it in pixels.
QRect toPixels(const TwipRect &r)
{
    const int l = twipsToPixels(r.left), t = twipsToPixels(r.top);
    return QRect(l, t, qMax(0, twipsToPixels(r.right()) - l), qMax(0, twipsToPixels(r.bottom()) - t));
}

namespace {

// A negative size is refused and the control keeps its previous one; the
// remaining steps go on regardless.
void setWidth(TwipRect &r, double w)
{
    if (w >= 0)
        r.width = w;
}

void setHeight(TwipRect &r, double h)
{
    if (h >= 0)
        r.height = h;
}

} // namespace

ExplorerLayout ExplorerLayout::designed(double splitterLeft)
{
    // Parts not set here, such as the tree and the list, keep the defaults of ExplorerLayout until
    // SizeControls() places them.
    ExplorerLayout l;
    l.x = splitterLeft;
    l.y = 3100;
    l.toolbar = {0, 0, 9525, 420};
    l.headerStrip = {0, 420, 9525, 330};
    l.sideBar = {0, 750, 90, 4500};
    l.vSplitter = {splitterLeft, 750, 90, 4500};
    l.vDragBar = l.vSplitter;
    l.hSplitter = {splitterLeft + 50, 3100, 5000, 90};
    l.hDragBar = l.hSplitter;
    l.infoPane = {splitterLeft + 50, 3140, 4980, 2000};
    l.infoTabs = {0, 0, 4980, 2000};
    l.infoText = {45, 405, 4810, 1500};
    l.statusBar = {0, 6135, 9525, 270};
    return l;
}

ExplorerLayout SizeControls(const ExplorerLayoutInput &in, const ExplorerLayout &previous)
{
    // Starts from a copy, so a size that setWidth or setHeight refuses stays at its last accepted
    // value, and the later steps reckon with that value.
    ExplorerLayout l = previous;
    const double W = in.outerWidth, H = in.outerHeight;
    const double IW = in.innerWidth, IH = in.innerHeight;
    const double S = in.sideBarWidth;

    // Docked bars.
    l.toolbar = {0, 0, IW >= 0 ? IW : previous.toolbar.width, in.toolbarHeight};
    l.statusBar = {0, IH - in.statusBarHeight, IW >= 0 ? IW : previous.statusBar.width, in.statusBarHeight};
    l.headerStrip.left = 0;
    l.headerStrip.top = in.toolbarVisible ? in.toolbarHeight : 0;
    setWidth(l.headerStrip, IW);

    // 1, 2: clamp the splitters.
    double x = in.x, y = in.y;
    // With W = 9525, x is held between 2500 and 7025.
    if (x < 2500)
        x = 2500;
    else if (x > W - 2500)
        x = W - 2500;
    if (y < 3100)
        y = 3100;
    else if (y > H - 3100)
        y = H - 3100;
    l.x = x;
    l.y = y;

    // 3.
    l.treeVisible = in.treeShown;

    // 4.
    if (in.treeShown) {
        l.vSplitter.left = x;
        l.headerStrip.height = 330;
        l.tree.left = S;
        // Before the list, which reads this width. With S = 90, x = 3000 and IW = 9525 the tree is
        // 2920 wide, and the list starts at 3050 with a width of 9525 - 3010 - 35 = 6480.
        setWidth(l.tree, x - S + 10);
        l.list.left = x + 50;
        setWidth(l.list, IW - (l.tree.width + S) - 35);
    } else {
        // The hidden tree loses its width only. Its height is still worked out below, because the
        // list, the side bar and the vertical splitter take theirs from it.
        l.vSplitter.left = 0;
        l.headerStrip.height = 0;
        l.tree.left = 0;
        l.tree.width = 0;
        l.list.left = S;
        setWidth(l.list, IW - S);
    }

    // 5.
    if (in.statusBarVisible)
        setHeight(l.tree, IH - (in.statusBarHeight + l.headerStrip.height + l.headerStrip.top));
    else
        setHeight(l.tree, IH - (l.headerStrip.height + l.headerStrip.top));

    // 6, 7.
    l.tree.top = in.toolbarVisible ? l.headerStrip.height + in.toolbarHeight : l.headerStrip.height;
    l.list.top = l.tree.top;

    // 8.
    l.hSplitter.left = l.list.left;
    // With the pane closed the splitter rests at the bottom edge and the list gets the full
    // height.
    l.hSplitter.top = in.paneOpen ? y : IH;
    setWidth(l.hSplitter, l.list.width);
    l.hSplitter.height = 90;
    if (in.paneOpen)
        setHeight(l.list, l.hSplitter.top - l.list.top);
    else
        setHeight(l.list, l.tree.height);
    l.infoPane.left = l.list.left;
    l.infoPane.top = l.hSplitter.top + 40;
    setWidth(l.infoPane, l.hSplitter.width - 20);
    // A closed pane keeps its last height. Open, with a tree height of 5000 and a list height of
    // 2350, it gets 5000 - (2350 + 90) + 60 = 2620.
    if (in.paneOpen)
        setHeight(l.infoPane, l.tree.height - (l.list.height + l.hSplitter.height) + 60);

    // 9.
    l.sideBar.left = 0;
    setWidth(l.sideBar, S);
    l.sideBar.height = l.tree.height;
    l.sideBar.top = l.tree.top;

    // 10.
    l.vSplitter.height = l.tree.height;
    l.vSplitter.top = l.tree.top;
    l.vDragBar = {l.vSplitter.left, l.vSplitter.top, 90, l.vSplitter.height};

    // 11.
    l.hDragBar = {l.hSplitter.left, l.hSplitter.top, l.hSplitter.width, 90};

    // 12, 13.
    l.infoTabs = {0, 0, l.infoPane.width, l.infoPane.height};
    // Measured from the pane's own corner, not the window's. A pane of 4980 by 2000 gives a text
    // of 4810 by 1500, the same as in designed().
    l.infoText.left = 45;
    l.infoText.top = 405;
    setWidth(l.infoText, l.infoTabs.width - 170);
    setHeight(l.infoText, l.infoTabs.height - 500);

    // 14.
    if (const double w = l.tree.width + S - 20; w >= 0)
        l.treePanelWidth = w;
    if (const double w = l.list.width + 20; w >= 0)
        l.listPanelWidth = w;

    // 15.
    l.sideBarLineTop = 0;
    l.sideBarLineBottom = l.sideBar.height;
    return l;
}

double splitterDragPosition(double hitAreaStart, double mouseOffset, double outerExtent)
{
    // These limits are wider than those of SizeControls(): 3000 - 2800 = 200 becomes 500 here, and
    // as x it would be raised to 2500 there.
    double p = hitAreaStart + mouseOffset;
    if (p < 500)
        p = 500;
    else if (p > outerExtent - 500)
        p = outerExtent - 500;
    return p;
}

// Each side is raised on its own and neither is ever reduced.
OuterSize snapToMinimumSize(OuterSize outer)
{
    if (outer.width < MinimumOuterWidth)
        outer.width = MinimumOuterWidth;
    if (outer.height < MinimumOuterHeight)
        outer.height = MinimumOuterHeight;
    return outer;
}

} // namespace mercanta
