#pragma once

#include "crypto/CompressionCodecs.h"
#include "platform/ByteBuffer.h"

#include <cryptopp/simple.h>

namespace quillmarsh {

// Appends what a codec produces to a buffer.
class BufferAppender : public ByteSink {
  public:
    explicit BufferAppender(ByteBuffer& target) : target_(&target) {}
    void write(const char* data, std::size_t n) override { target_->append(data, n); }

  private:
    ByteBuffer* target_;
};

// The end of a cipher filter: appends what the cipher produces to the buffer of the piece at hand.
class CipherOutputBuffer : public CryptoPP::Bufferless<CryptoPP::Sink> {
  public:
    void setTarget(ByteBuffer* target) { target_ = target; }

    std::size_t Put2(const CryptoPP::byte* data, std::size_t length, int, bool) override {
        if (length != 0) {
            target_->append(data, length);
        }
        return 0;
    }

  private:
    ByteBuffer* target_ = nullptr;
};

} // namespace quillmarsh
