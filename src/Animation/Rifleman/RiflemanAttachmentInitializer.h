#pragma once
#include "Animation/Rifleman/AnchorIdsRifleman.h"
#include "engine/animation/AttachmentInitializer.h"

// On an object attached to the rifleman model (the rifle in the right hand).
class RiflemanAttachmentInitializer : public eng::AttachmentInitializer<AnchorIdsRifleman> {};
