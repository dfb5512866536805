#pragma once

namespace quillmarsh {

// Descriptors that a job keeps open for long (the locks on its sources, its unnamed temporaries) come out
// of one budget for the process: its limit of open files, raised to the hard limit the first time, less
// a reserve for the files that every step opens and closes again. A job that would need more goes on
// without: the caller then does without a lock, or gives a temporary a name.
class DescriptorTicket {
  public:
    // Takes one descriptor from the budget, when one is left (granted()).
    DescriptorTicket();
    ~DescriptorTicket();
    DescriptorTicket(DescriptorTicket&& other) noexcept;
    DescriptorTicket& operator=(DescriptorTicket&& other) noexcept;
    DescriptorTicket(const DescriptorTicket&) = delete;
    DescriptorTicket& operator=(const DescriptorTicket&) = delete;

    bool granted() const { return held; }

  private:
    bool held = false;
};

} // namespace quillmarsh
