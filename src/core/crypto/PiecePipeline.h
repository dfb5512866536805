#pragma once

#include "platform/TaskHandOver.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <tbb/parallel_pipeline.h>
#include <vector>

namespace quillmarsh {

// Runs a chain of stages over the pieces of one stream, each stage seeing the pieces in order. Pieces live
// in a few slots that are used over and over, so memory stays bounded whatever the stream's length: while
// a later stage works on one piece, an earlier stage already works on the next. With a single piece the
// stages simply run one after the other on the calling thread. The first exception a stage throws ends the
// run and reaches the caller as itself.
template <class Piece> class PiecePipeline {
  public:
    using Stage = std::function<void(Piece&)>;

    // slots bounds the pieces on their way at once (at least 1).
    explicit PiecePipeline(std::size_t slots) : slots_(slots == 0 ? 1 : slots) {}

    // Runs pieceCount pieces through the stages; the first stage fills each piece, whose index it finds
    // in piece.index.
    void run(std::size_t pieceCount, const std::vector<Stage>& stages) {
        if (pieceCount <= 1 || slots_.size() == 1) {
            for (std::size_t i = 0; i < pieceCount; ++i) {
                Piece& piece = slots_[0];
                piece.index = i;
                for (const Stage& stage : stages) {
                    stage(piece);
                }
            }
            return;
        }
        std::size_t next = 0;
        // Each stage and each slot is a key of its own for the hand-over marks: a piece passes from one
        // stage to the next, and a stage's own state from one piece to the next, whatever threads run them.
        const TaskHandOver handOver;
        const std::vector<char> stageKeys(stages.size() + 1);
        auto enter = [&stageKeys](std::size_t stage, const Piece* piece) {
            acceptHandOver(&stageKeys[stage]);
            acceptHandOver(piece);
        };
        auto leave = [&stageKeys](std::size_t stage, const Piece* piece) {
            announceHandOver(piece);
            announceHandOver(&stageKeys[stage]);
        };
        // A slot is taken again only once the piece that held it has left the last stage: the pipeline
        // never has more pieces on their way than there are slots, and they leave in order.
        auto chain = tbb::make_filter<void, Piece*>(tbb::filter_mode::serial_in_order,
                                                    handOver.task([&](tbb::flow_control& control) -> Piece* {
                                                        acceptHandOver(&stageKeys[0]);
                                                        if (next == pieceCount) {
                                                            control.stop();
                                                            announceHandOver(&stageKeys[0]);
                                                            return nullptr;
                                                        }
                                                        Piece* piece = &slots_[next % slots_.size()];
                                                        acceptHandOver(piece);
                                                        piece->index = next++;
                                                        stages.front()(*piece);
                                                        leave(0, piece);
                                                        return piece;
                                                    }));
        for (std::size_t i = 1; i < stages.size(); ++i) {
            chain = chain & tbb::make_filter<Piece*, Piece*>(
                                tbb::filter_mode::serial_in_order,
                                handOver.task([&stages, &enter, &leave, i](Piece* piece) {
                                    enter(i, piece);
                                    stages[i](*piece);
                                    leave(i, piece);
                                    return piece;
                                }));
        }
        const std::size_t last = stages.size();
        tbb::parallel_pipeline(slots_.size(), chain & tbb::make_filter<Piece*, void>(
                                                          tbb::filter_mode::serial_in_order,
                                                          handOver.task([&enter, &leave, last](Piece* piece) {
                                                              enter(last, piece);
                                                              leave(last, piece);
                                                          })));
        handOver.joined();
    }

  private:
    std::vector<Piece> slots_;
};

// The first failure of a run of stages and the stage it happened in, so that it is reported as that
// stage's failure.
template <class StageName> class FirstFailure {
  public:
    // Runs body; an exception it throws is noted (when it is the first) and goes on.
    template <class Body> void guard(StageName stage, Body&& body) {
        try {
            body();
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!error_) {
                error_ = std::current_exception();
                stage_ = stage;
            }
            throw;
        }
    }
    bool any() const { return static_cast<bool>(error_); }
    StageName stage() const { return stage_; }
    std::exception_ptr error() const { return error_; }

  private:
    std::mutex mutex_;
    std::exception_ptr error_;
    StageName stage_{};
};

} // namespace quillmarsh
