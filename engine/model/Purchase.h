#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sw::model {

// A member's purchase of a server subscription tier (messages of type 25).
struct RoleSubscriptionData {
    std::optional<std::string> tier_name;
    std::optional<std::int64_t> total_months_subscribed;
    std::optional<bool> is_renewal;
};

// A purchase in the server's shop (messages of type 44); only the product's name is shown.
struct PurchaseNotification {
    std::optional<std::string> product_name;  // from `guild_product_purchase`
};

}  // namespace sw::model
