#pragma once

// The shop's menu and lists as the ordering screens read them: categories and their items in
// the user's stored order, the remove reasons, the staff and the coupons.

#include <cstdint>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QStringList>

#include "core/catalog.h"
#include "core/order.h"
#include "core/user.h"

namespace pos {

class CatalogService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application")

public:
    using QObject::QObject;

    // The shop's categories ("shopCategories", fetched when not loaded yet) sorted by the
    // stored "CategoryOrder". Throws pos::Error when they cannot be loaded.
    virtual QCoro::Task<std::vector<Category>> categories() = 0;
    // The items of a category from the item cache, or fetched and kept there, sorted by the
    // stored "ItemOrder". Throws pos::Error when they cannot be loaded.
    virtual QCoro::Task<std::vector<CategoryItem>> categoryItems(std::int64_t categoryId) = 0;
    // Every item in the item cache, for the search across categories.
    virtual std::vector<CategoryItem> cachedItems() const = 0;
    // The shop's reasons for removing an item (their texts, in the shop's order).
    virtual QCoro::Task<QStringList> removeReasons() = 0;
    // The shop's users, for the staff choice. Throws pos::Error when they cannot be fetched.
    virtual QCoro::Task<std::vector<User>> users() = 0;
    // "shopCoupons", fetched and kept on first use. Throws pos::Error when they cannot be.
    virtual QCoro::Task<std::vector<Coupon>> coupons() = 0;
    // The spicy level is asked before adding a dish with options.
    virtual bool showSpicy() const = 0;
};

}  // namespace pos
