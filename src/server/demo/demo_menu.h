#pragma once

// The demo restaurant's menu: its categories, their dishes and options, as the seed stores them
// and the pictures draw them.

#include <string>
#include <string_view>
#include <vector>

namespace pos::server {

struct DemoOption {
    const char* name;
    double price;
};

struct DemoItem {
    const char* name;
    const char* labelname;
    const char* desc;
    double price;
    int productType;
    int chkcoupon;
    std::vector<DemoOption> options;
};

struct DemoCategory {
    const char* name;
    const char* type;
    std::vector<DemoItem> items;
};

// Every category of the menu, in its order, with its dishes.
const std::vector<DemoCategory>& demoMenu();

// One dish of the menu as the pictures need it.
struct DemoDish {
    std::string label;     // the English label, e.g. "Green curry with chicken"
    std::string category;  // the category's name as seeded
    int productType = 0;
};
const std::vector<DemoDish>& demoDishes();

// The "imageUrl" stem of a demo item: "demo-" + its label in lower-case words joined by "-".
std::string demoPictureStem(std::string_view label);

}  // namespace pos::server
