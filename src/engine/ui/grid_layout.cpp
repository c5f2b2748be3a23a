// Grid layout: cells row by row from the top left, the block of cells aligned inside the margins.
#include <algorithm>

#include "engine/ui/ui_system.h"
#include "platform/ui.h"

namespace platform {

namespace {

// Inactive children and those about to be destroyed take no cell, so the others close up. A child
// also needs a RectTransform, which the callers check.
bool mayBeCell(const SceneObject& child) {
    return child.activeSelf() && !child.isDestroyRequested();
}

int countCells(const SceneObject* grid) {
    int n = 0;
    if (!grid) return n;
    for (const SceneObject* child : grid->children())
        if (mayBeCell(*child) && child->getComponent<RectTransform>()) ++n;
    return n;
}

// Fractions of the free space left of and above the block of cells.
Vector2 alignmentFractions(Alignment a) {
    const int i = int(a);
    // Reads the alignment as three columns by three rows: value 5 gives column 2 and row 1, so {1,
    // 0.5}, all free space on the left and half above.
    return {float(i % 3) * 0.5f, float(i / 3) * 0.5f};
}

}  // namespace

int GridLayout::cellCount() const {
    return countCells(gameObject());
}

int GridLayout::rowCount() const {
    // Rounds up so that a part-filled last row counts: 7 cells in 3 columns give (7 + 2) / 3 = 3,
    // and no cells give 0.
    return (cellCount() + m_columnCount - 1) / m_columnCount;
}

// Uses the full column count even when fewer cells exist, unlike applyLayout, which aligns only
// the columns in use.
Vector2 GridLayout::preferredSize() const {
    const int rows = rowCount();
    const int cols = m_columnCount;
    return {
        float(m_padding.left + m_padding.right) + float(cols) * m_cellSize.x + float(cols - 1) * m_spacing.x,
        float(m_padding.top + m_padding.bottom) + float(rows) * m_cellSize.y +
            float(std::max(0, rows - 1)) * m_spacing.y};
}

// The structure count makes cached placements and rectangle records stale at once, so a read
// before the next pass does not use them; the dirty flag makes UiSystem::layout walk again. The
// other setters do the same.
void GridLayout::setPadding(Padding p) {
    m_padding = p;
    detail::UiStructure::changed();
    engine::UiSystem::markLayoutDirty(*this);
}

void GridLayout::setSpacing(Vector2 s) {
    m_spacing = s;
    detail::UiStructure::changed();
    engine::UiSystem::markLayoutDirty(*this);
}

void GridLayout::setCellSize(Vector2 s) {
    m_cellSize = s;
    detail::UiStructure::changed();
    engine::UiSystem::markLayoutDirty(*this);
}

void GridLayout::setColumnCount(int n) {
    // At least one column, since rowCount and applyLayout divide by this.
    m_columnCount = n < 1 ? 1 : n;
    detail::UiStructure::changed();
    engine::UiSystem::markLayoutDirty(*this);
}

void GridLayout::setChildAlignment(Alignment a) {
    m_alignment = a;
    detail::UiStructure::changed();
    engine::UiSystem::markLayoutDirty(*this);
}

void GridLayout::onEnable() {
    engine::UiSystem::markLayoutDirty(*this);
}

void GridLayout::onDisable() {
    engine::UiSystem::markLayoutDirty(*this);
}

void GridLayout::applyLayout() {
    // Reading a cell's rectangle asks its grid to lay out; do not start over while placing.
    if (m_applying || upToDate()) return;  // placing again would change nothing
    RectTransform* self = getComponent<RectTransform>();
    if (!self) return;
    m_applying = true;
    bool selfUpToDate = false;
    const Rect r = self->ownRect(self->sync(selfUpToDate));
    const SceneObject* o = gameObject();
    std::vector<RectTransform*>& cells = m_cells;
    cells.clear();
    for (SceneObject* child : o->children())
        if (mayBeCell(*child))
            if (RectTransform* rt = child->getComponent<RectTransform>()) cells.push_back(rt);
    const int n = int(cells.size());
    const int cols = m_columnCount;
    // Aligns by the columns really filled: 2 cells in a grid of 5 columns form a block 2 wide.
    // With no cells it stays 1, so the spacing count is not negative.
    const int usedCols = std::clamp(cols, 1, std::max(1, n));
    const int rows = (n + cols - 1) / cols;
    const Vector2 needed{float(usedCols) * m_cellSize.x + float(usedCols - 1) * m_spacing.x,
                         float(rows) * m_cellSize.y + float(std::max(0, rows - 1)) * m_spacing.y};
    const Vector2 room{r.width - float(m_padding.left + m_padding.right),
                       r.height - float(m_padding.top + m_padding.bottom)};
    const Vector2 f = alignmentFractions(m_alignment);
    const float left = float(m_padding.left) + (room.x - needed.x) * f.x;
    const float top = float(m_padding.top) + (room.y - needed.y) * f.y;
    for (int i = 0; i < n; ++i) {
        const int col = i % cols, row = i / cols;
        const float x = left + float(col) * (m_cellSize.x + m_spacing.x);
        const float y = top + float(row) * (m_cellSize.y + m_spacing.y);  // down from the top edge
        const Vector2 pivot = cells[std::size_t(i)]->pivot();
        // The anchor is the parent's top left corner and y points up, hence the minus. A 100 by 40
        // cell at x = 0, y = 0 with a centred pivot gets (50, -20).
        const Vector2 anchored{x + pivot.x * m_cellSize.x, -(y + (1 - pivot.y) * m_cellSize.y)};
        cells[std::size_t(i)]->setLayout(r, {0, 1}, {0, 1}, anchored, m_cellSize);
    }
    m_applying = false;
    remember(*self, selfUpToDate, cells);
}

void GridLayout::remember(const RectTransform& self, bool selfUpToDate,
                          const std::vector<RectTransform*>& cells) {
    Placement& p = m_placement;
    p.children.clear();
    // A placement made in a rectangle that may still change is not kept, so the next applyLayout
    // places again.
    p.valid = selfUpToDate;
    if (!p.valid) return;
    p.structure = detail::UiStructure::version();
    p.self = &self;
    p.selfId = self.m_sync.id;
    std::size_t next = 0;
    for (const SceneObject* child : gameObject()->children()) {
        PlacedChild placed{child, mayBeCell(*child)};
        // Cells were gathered in child order, so one index walks both lists. A child that got no
        // cell is still noted, to catch it gaining a rectangle later.
        if (next < cells.size() && cells[next]->gameObject() == child) {
            const RectTransform* cell = cells[next++];
            placed = {child, true, cell, child->transform().worldVersion(), cell->m_changes};
        }
        p.children.push_back(placed);
    }
}

bool GridLayout::upToDate() const {
    const Placement& p = m_placement;
    if (!p.valid || p.structure != detail::UiStructure::version()) return false;
    return placementHolds(p.self->upToDate());
}

// The caller passes in whether the grid's rectangle is up to date, so a cell's check need not
// climb the ancestors twice. False while placing, so no cell is recorded as settled midway.
bool GridLayout::placementHolds(bool selfUpToDate) const {
    const Placement& p = m_placement;
    if (!selfUpToDate || !p.valid || m_applying || p.structure != detail::UiStructure::version())
        return false;
    if (!p.self->isAlive() || p.self->m_sync.id != p.selfId) return false;
    const SceneObject* o = gameObject();
    if (!o) return false;
    const auto& children = o->children();
    if (children.size() != p.children.size()) return false;
    // Compared position by position, so a reorder is caught even when the count is the same.
    for (std::size_t i = 0; i < children.size(); ++i) {
        const PlacedChild& placed = p.children[i];
        const SceneObject* child = children[i];
        if (child != placed.object) return false;
        // A cell that moved or changed, or a child that became or stopped being a cell.
        if (mayBeCell(*child) != placed.active) return false;
        if (!placed.cell) {
            if (placed.active && child->getComponent<RectTransform>()) return false;  // gained a rectangle
        } else if (!placed.cell->isAlive() || child->transform().worldVersion() != placed.worldVersion ||
                   placed.cell->m_changes != placed.changes) {
            return false;
        }
    }
    return true;
}

}  // namespace platform
