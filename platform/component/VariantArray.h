#pragma once
// A VARIANT as the interfaces pass arrays of 32-bit integers: empty (it holds no array),
// or an array of 4-byte integers with one dimension (a list of ids) or two (rows of a
// number of columns, such as ranges of a low and a high id). The elements are kept row
// by row; unsigned ids are stored bit for bit.
//
//   auto ids = VariantArray::List({1, 2, 3});           // ids.At(2) == 3
//   auto ranges = VariantArray::Rows(2, {5, 9, 20, 29}); // ranges.At(1, 0) == 20
//
// Across processes an interface file declares such an argument as "ai" (a list) or as an
// array of structures of "i" fields (rows of that many columns, "a(ii)"), with the
// annotation com.vandrel.VariantArray; see platform/component/README.md.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vyd::component {

class VariantArray {
 public:
  // Empty: no array.
  VariantArray() = default;

  // A one-dimensional array.
  static VariantArray List(std::vector<int32_t> elements) {
    VariantArray v;
    v.dimensions_ = 1;
    v.columns_ = 1;
    v.elements_ = std::move(elements);
    return v;
  }
  // A two-dimensional array of columns (at least 1) per row; elements row by row. A last
  // row that is not full is filled with 0.
  static VariantArray Rows(size_t columns, std::vector<int32_t> elements) {
    VariantArray v;
    v.dimensions_ = 2;
    v.columns_ = columns == 0 ? 1 : columns;
    v.elements_ = std::move(elements);
    const size_t rest = v.elements_.size() % v.columns_;
    if (rest != 0) v.elements_.resize(v.elements_.size() + v.columns_ - rest, 0);
    return v;
  }

  bool IsArray() const { return dimensions_ != 0; }
  // 0 (empty), 1 or 2.
  int Dimensions() const { return dimensions_; }
  // The number of elements of a list, of rows of a two-dimensional array; 0 when empty.
  size_t Count() const { return dimensions_ == 2 ? elements_.size() / columns_ : elements_.size(); }
  // 1 for a list, the number of columns of a two-dimensional array; 0 when empty.
  size_t Columns() const { return dimensions_ == 0 ? 0 : columns_; }
  // Every element, row by row.
  const std::vector<int32_t>& Elements() const { return elements_; }

  // Element i of a list, or (row, column) of a two-dimensional array (unchecked).
  int32_t At(size_t i) const { return elements_[i]; }
  int32_t At(size_t row, size_t column) const { return elements_[row * columns_ + column]; }

  friend bool operator==(const VariantArray&, const VariantArray&) = default;

 private:
  int dimensions_ = 0;
  size_t columns_ = 0;
  std::vector<int32_t> elements_;
};

}  // namespace vyd::component
