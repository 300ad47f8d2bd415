#pragma once
#include <stdexcept>

namespace gs::imaging {

// A picture file that cannot be decoded: damaged, cut short, too large or of
// a kind no decoder handles. Callers that show pictures skip the picture.
struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// No decoder is available for the file's kind (an unknown extension, or a
// metafile without a platform decoder). Still a DecodeError.
struct UnsupportedPicture : DecodeError {
  using DecodeError::DecodeError;
};

}  // namespace gs::imaging
