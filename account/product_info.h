// The product-type tables of the two panes: the product key a PPD settings attribute names, the
// type number the pane is stamped with, and the interface file the pane loads.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qz::account {

struct ProductInfo {
    const char *productKey;
    std::int32_t productType;
    const char *nibFileName;
};

// Print Type pane (types 0 to 4).
[[nodiscard]] const ProductInfo *getPTProductInfoPtr();
[[nodiscard]] int getPTProductInfoCont();
// Accounting pane (types 0 to 6; not in type order after the fourth row).
[[nodiscard]] const ProductInfo *getJBAProductInfoPtr();
[[nodiscard]] int getJBAProductInfoCont();

[[nodiscard]] std::span<const ProductInfo> PTProductInfo();
[[nodiscard]] std::span<const ProductInfo> JBAProductInfo();

// The first row whose key equals `productKey` exactly (case-sensitive); none without one.
[[nodiscard]] std::optional<ProductInfo> FindProductRow(std::span<const ProductInfo> table,
                                                        std::string_view productKey);

} // namespace qz::account
