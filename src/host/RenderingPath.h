#pragma once

#include <QByteArray>

namespace ondrel {

// How pages and the window's page views are drawn.
enum class RenderingPath {
    Gpu,       // OpenGL on the graphics card
    Software,  // the engine's own software path, composed in plain memory
};

// True for the names software OpenGL rasterisers give as their renderer.
bool IsSoftwareRenderer(const QByteArray &renderer);

// Chooses the path once, after the application object exists and before the first page: a
// software OpenGL rasteriser (a machine without a graphics card, a virtual display) draws
// every page several times slower than the software path, so it is never used. The
// environment variable ONDREL_RENDERING ("gpu" or "software") overrides the choice.
RenderingPath ChooseRenderingPath();

}  // namespace ondrel
