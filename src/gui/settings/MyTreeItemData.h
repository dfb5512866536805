#pragma once

#include <cstdint>
#include <wx/treebase.h>

namespace quillmarsh {

// The page an item of the options tree stands for.
class MyTreeItemData : public wxTreeItemData {
  public:
    explicit MyTreeItemData(std::uint32_t page) : pageId(page) {}

    std::uint32_t pageId;
};

} // namespace quillmarsh
