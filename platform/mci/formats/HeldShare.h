// How much of what a container declares a file actually holds: the share
// of its bytes that are there. A download stopped early leaves a file
// whose header still counts the whole (an MP4's boxes, a Matroska
// segment's size, a RIFF size), so its stated duration runs past the last
// frame that can be played.
#pragma once

#include <string>

namespace mci {

// The file's size over the size its outer structure declares, below 1 for
// a file cut short; 1 when it is whole or says nothing of its size.
double HeldShare(const std::string& path);

}  // namespace mci
