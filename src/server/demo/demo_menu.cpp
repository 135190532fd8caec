#include "server/demo/demo_menu.h"

#include <cctype>

namespace pos::server {

// Product types: 0 a plain dish, 1 a line the kitchen display does not show but every kitchen
// ticket prints (drinks, and the cold counter's salads and desserts, which has a printer and no
// screen; priced by the chosen option when it has options), 2 a dish priced by the chosen
// option, 3 a dish or set with add-ons (the chosen ones add their prices). Hot dishes go to the
// kitchen display; they are printed as well only while the device's "print order ticket"
// switch is on. Type 0 has no option a waiter could choose, so dishes with add-ons are type 3.
const std::vector<DemoCategory>& demoMenu() {
    static const std::vector<DemoCategory> m = {
        {"แกง (Curries)",
         "Dishes",
         {{"แกงเขียวหวานไก่",
           "Green curry with chicken",
           "Sweet basil, Thai eggplant",
           120,
           3,
           1,
           {{"เพิ่มไข่ดาว", 15}, {"ข้าวสวย", 15}, {"เผ็ดน้อย", 0}}},
          {"แกงมัสมั่นเนื้อ",
           "Massaman beef curry",
           "Slow-cooked beef, potato, peanuts",
           180,
           3,
           1,
           {{"ข้าวสวย", 15}, {"โรตี", 25}}},
          {"ต้มยำ",
           "Tom yum soup",
           "Choose the seafood",
           0,
           2,
           1,
           {{"ต้มยำกุ้ง", 150}, {"ต้มยำทะเล", 180}, {"ต้มยำไก่", 110}}}}},
        {"ผัด (Stir-fries)",
         "Dishes",
         {{"ผัดกะเพรา",
           "Holy basil stir-fry",
           "With rice and a fried egg",
           0,
           2,
           1,
           {{"ผัดกะเพราหมูสับ", 70}, {"ผัดกะเพราไก่", 70}, {"ผัดกะเพรากุ้ง", 100}}},
          {"ผัดผักบุ้งไฟแดง", "Morning glory stir-fry", "", 80, 0, 1, {}},
          {"ปลากะพงทอดน้ำปลา", "Fried sea bass with fish sauce", "Whole fish", 350, 3, 0, {{"ยำมะม่วง", 40}}}}},
        {"ก๋วยเตี๋ยวและข้าว (Noodles & rice)",
         "Dishes",
         {{"ผัดไทย",
           "Pad Thai",
           "Rice noodles, tamarind",
           0,
           2,
           1,
           {{"ผัดไทยกุ้งสด", 120}, {"ผัดไทยไก่", 90}, {"ผัดไทยเต้าหู้", 80}}},
          {"ข้าวผัดปู", "Crab fried rice", "", 150, 3, 1, {{"ไข่ดาว", 15}}},
          {"ชุดข้าวมันไก่",
           "Hainanese chicken rice set",
           "With soup and sauce",
           99,
           3,
           1,
           {{"ไก่ทอด", 20}, {"เพิ่มข้าว", 10}}}}},
        {"ยำและส้มตำ (Salads)",
         "Dishes",
         {{"ส้มตำไทย", "Green papaya salad", "", 0, 1, 1, {{"ส้มตำไทย", 70}, {"ส้มตำไทยไข่เค็ม", 90}}},
          {"ลาบหมู", "Spicy minced pork salad", "", 0, 1, 1, {{"ลาบหมู", 90}, {"ลาบหมูข้าวเหนียว", 105}}},
          {"ชุดอีสาน",
           "Isan set for two",
           "Som tam, larb, grilled chicken, sticky rice",
           390,
           3,
           1,
           {{"ไก่ย่างเพิ่ม", 80}}}}},
        {"ของหวาน (Desserts)",
         "Dishes",
         {{"ข้าวเหนียวมะม่วง", "Mango sticky rice", "", 120, 1, 1, {}},
          {"บัวลอย", "Bua loy in coconut milk", "", 0, 1, 1, {{"บัวลอย", 60}, {"บัวลอยไข่หวาน", 70}}}}},
        {"เครื่องดื่ม (Drinks)",
         "Products",
         {{"ชาไทย", "Thai iced tea", "", 0, 1, 1, {{"ชาไทยแก้วเล็ก", 45}, {"ชาไทยแก้วใหญ่", 60}}},
          {"น้ำมะพร้าว", "Fresh coconut", "", 70, 1, 1, {}},
          {"น้ำเปล่า", "Drinking water", "", 20, 1, 0, {}},
          {"เบียร์สิงห์", "Singha beer", "Bottle 620 ml", 110, 1, 0, {}}}},
        {"ของฝาก (Take home)",
         "Products",
         {{"น้ำพริกเผา", "Chilli jam jar", "", 150, 1, 0, {}},
          {"ข้าวหอมมะลิ 1 กก.", "Jasmine rice 1 kg", "", 60, 1, 0, {}}}},
    };
    return m;
}

const std::vector<DemoDish>& demoDishes() {
    static const std::vector<DemoDish> dishes = [] {
        std::vector<DemoDish> out;
        for (const auto& cat : demoMenu())
            for (const auto& it : cat.items) out.push_back({it.labelname, cat.name, it.productType});
        return out;
    }();
    return dishes;
}

std::string demoPictureStem(std::string_view label) {
    std::string out = "demo";
    bool gap = true;
    for (char ch : label) {
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
            if (gap) out += '-';
            out += ch;
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

}  // namespace pos::server
