// Grid layout: cells row by row from the top left, the block of cells aligned inside the margins.
#include <algorithm>

#include "engine/ui/ui_system.h"
#include "platform/ui.h"

namespace platform {

namespace {

std::vector<RectTransform*> cellsOf(const SceneObject* grid) {
    std::vector<RectTransform*> cells;
    if (!grid) return cells;
    for (SceneObject* child : grid->children())
        if (child->activeSelf() && !child->isDestroyRequested())
            if (RectTransform* rt = child->getComponent<RectTransform>()) cells.push_back(rt);
    return cells;
}

// Fractions of the free space left of and above the block of cells.
Vector2 alignmentFractions(Alignment a) {
    const int i = int(a);
    return {float(i % 3) * 0.5f, float(i / 3) * 0.5f};
}

}  // namespace

int GridLayout::cellCount() const {
    return int(cellsOf(gameObject()).size());
}

int GridLayout::rowCount() const {
    return (cellCount() + m_columnCount - 1) / m_columnCount;
}

Vector2 GridLayout::preferredSize() const {
    const int rows = rowCount();
    const int cols = m_columnCount;
    return {
        float(m_padding.left + m_padding.right) + float(cols) * m_cellSize.x + float(cols - 1) * m_spacing.x,
        float(m_padding.top + m_padding.bottom) + float(rows) * m_cellSize.y +
            float(std::max(0, rows - 1)) * m_spacing.y};
}

void GridLayout::setPadding(Padding p) {
    m_padding = p;
    engine::UiSystem::markLayoutDirty(*this);
}

void GridLayout::setSpacing(Vector2 s) {
    m_spacing = s;
    engine::UiSystem::markLayoutDirty(*this);
}

void GridLayout::setCellSize(Vector2 s) {
    m_cellSize = s;
    engine::UiSystem::markLayoutDirty(*this);
}

void GridLayout::setColumnCount(int n) {
    m_columnCount = n < 1 ? 1 : n;
    engine::UiSystem::markLayoutDirty(*this);
}

void GridLayout::setChildAlignment(Alignment a) {
    m_alignment = a;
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
    if (m_applying) return;
    RectTransform* self = getComponent<RectTransform>();
    if (!self) return;
    m_applying = true;
    const Rect r = self->rect();
    const std::vector<RectTransform*> cells = cellsOf(gameObject());
    const int n = int(cells.size());
    const int cols = m_columnCount;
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
        const Vector2 anchored{x + pivot.x * m_cellSize.x, -(y + (1 - pivot.y) * m_cellSize.y)};
        cells[std::size_t(i)]->setLayout(r, {0, 1}, {0, 1}, anchored, m_cellSize);
    }
    m_applying = false;
}

}  // namespace platform
