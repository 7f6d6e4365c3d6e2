/*
 * Picks how pages are drawn. Unless ONDREL_RENDERING forces a path, it probes a throwaway OpenGL
 * context on an offscreen surface and falls back to software when no context can be made or the
 * renderer names a software rasteriser. The software path sets Qt Quick's software API and adds
 * --disable-gpu to the engine's Chromium flags.
 */
#include "RenderingPath.h"

#include "common/StartupTrace.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace ondrel {

namespace {

// The renderer's name, or nothing when no OpenGL context can be made.
QByteArray openGlRenderer() {
    QOpenGLContext context;
    if (!context.create()) return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    // glGetString answers only while the context is current on a surface; a null name yields an
    // empty renderer, which the chooser treats as no usable OpenGL.
    if (!surface.isValid() || !context.makeCurrent(&surface)) return {};
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer;
}

void useSoftwarePath() {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // The flag is appended only when absent, and trimmed drops the leading space when the variable
    // was empty.
    if (!flags.contains("--disable-gpu")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").trimmed());
}

}  // namespace

bool IsSoftwareRenderer(const QByteArray &renderer) {
    const QByteArray name = renderer.toLower();
    for (const char *software : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software rasterizer"})
        if (name.contains(software)) return true;
    return false;
}

RenderingPath ChooseRenderingPath() {
    qCDebug(lcTrace) << "choosing the rendering path";
    const QByteArray forced = qgetenv("ONDREL_RENDERING").toLower();
    RenderingPath path = RenderingPath::Gpu;
    if (forced == "software") {
        path = RenderingPath::Software;
    } else if (forced != "gpu") {
        const QByteArray renderer = openGlRenderer();
        qCDebug(lcTrace) << "OpenGL renderer" << renderer;
        if (renderer.isEmpty() || IsSoftwareRenderer(renderer)) path = RenderingPath::Software;
    }
    if (path == RenderingPath::Software) useSoftwarePath();
    return path;
}

}  // namespace ondrel
