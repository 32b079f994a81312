// The driver's own memory of a session as it stood after set-up, put back
// after each input: every block of the process heap (GlobalAlloc, which the
// driver's allocator uses) that can be reached from the roots through the
// pointers the blocks hold, byte for byte. A context, its settings blocks,
// key records, work area, feature-module blocks and font lists are all such
// blocks, so a context put back is the context as it was, down to the last
// cache field.
//
// An input may have replaced a block by another of the same size (a settings
// block built again, say): the blocks are matched from the roots along the
// pointers, and each is put back into the block that now holds its place,
// its pointers to other blocks made to name their matches. When an input
// changed what the blocks hold beyond that (a block of another size in a
// place, a new block where none was), bytes cannot put the session back:
// Restore then answers false without touching anything, and the harness opens
// its session again instead.
#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

namespace kelpfuzz {

class BlockCheckpoint {
 public:
  // `roots`: blocks of the heap that stay in place; `skip`: blocks that are
  // neither followed nor put back (shared data of the process, such as a
  // compiled description).
  void Take(std::vector<const void*> roots, std::vector<const void*> skip);
  // Puts every block back; false (nothing put back) when the blocks cannot
  // be matched.
  bool Restore();

  size_t blocks() const { return saved_.size(); }

 private:
  struct Link {
    size_t offset;  // of the pointer word in its block
    size_t target;  // index of the block it names
  };
  struct Saved {
    const void* block;  // where it was when taken
    std::vector<unsigned char> bytes;
    std::vector<Link> links;
  };

  std::vector<const void*> roots_;
  std::unordered_set<const void*> skip_;
  std::vector<Saved> saved_;  // the roots first, in their order
};

}  // namespace kelpfuzz
