#pragma once
// The music: a slow march for the menus and a driving piece for battle, each written as notes
// and rendered by a few small instruments. A piece is rendered in a circle (what rings past its
// end sounds again at its start) and its last bar falls quiet, so it loops without a click.
#include <vector>

#include "EffectSounds.h"

namespace soundgen {

std::vector<Sound> MakeMusicPieces();

}  // namespace soundgen
