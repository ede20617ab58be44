/*
 * Holds the one renderer pointer the screenshot tools share, without owning it.
 */
#include "IScreenshotRenderer.h"

namespace {
IScreenshotRenderer* current = nullptr;
}

IScreenshotRenderer* IScreenshotRenderer::Current() { return current; }

void IScreenshotRenderer::SetCurrent(IScreenshotRenderer* renderer) { current = renderer; }
