// A hidden window with a GL ES context on the offscreen driver and a frame renderer in it, made once
// per test suite (contexts are slow to make); the renderer is null when the driver offers no context.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "engine/desktop/window.h"
#include "engine/render/frame.h"

class OffscreenGl {
  public:
    OffscreenGl(int width, int height) {
        engine::WindowConfig c;
        c.width = width;
        c.height = height;
        c.hidden = true;
        c.vsync = false;
        if (!m_window.open(c)) return;
        m_renderer.emplace();
        if (!m_renderer->init()) m_renderer.reset();
    }
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    engine::FrameRenderer* renderer() { return m_renderer ? &*m_renderer : nullptr; }

  private:
    // Declared in this order so the renderer is gone before its context.
    engine::Window m_window;
    std::optional<engine::FrameRenderer> m_renderer;
};

/// A test suite drawing at W x H pixels: one context for the whole suite, each test needing it.
template <int W, int H>
class OffscreenGlTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gl = new OffscreenGl(W, H);
        renderer = gl->renderer();
    }
    static void TearDownTestSuite() {
        renderer = nullptr;
        delete gl;
        gl = nullptr;
    }
    void SetUp() override { ASSERT_NE(renderer, nullptr) << "no GL ES context from the offscreen driver"; }

    static inline OffscreenGl* gl = nullptr;
    static inline engine::FrameRenderer* renderer = nullptr;
};
