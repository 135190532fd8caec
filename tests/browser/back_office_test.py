#!/usr/bin/python3
"""The back office driven through a real headless Chromium against a real qpos-server.

A fresh server on an empty database: first-run setup with the code from its log, then a whole
shop entered through the pages (profile, 2 areas and 10 tables, 3 categories and 12 items with
options and pictures, a coupon, 3 staff), a CSV round trip of the menu, a refused CSV, a
refused upload, an item sold out today, a category picture, table positions, a dish with two
sets of options. Then the shop is read through the point-of-sale interface as a till reads it,
and a real till (the app's shop road test over the real screens) signs in as the shop's waiter,
shows the entered menu with its pictures and the sold-out card, and prices the dish with its
sets as entered. Every page is visited in English and Thai at a desktop and a
phone width and written as a screenshot under the build folder.

Usage: back_office_test.py QPOS_SERVER_BINARY SCREENSHOT_DIR [APP_TESTS_BINARY]
Exit 77 (skipped) when Chromium or its driver is missing.
"""

import csv
import io
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import zlib

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    print("skipped: python3-selenium is not installed")
    sys.exit(77)

SERVER, SHOTS = sys.argv[1], sys.argv[2]
APP_TESTS = sys.argv[3] if len(sys.argv) > 3 else ""
PAGES = ["shop", "floor", "menu", "csv", "coupons", "payments", "reasons", "staff", "devices", "log"]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return cond


def png(width, height, rgb):
    """A solid PNG made here, so the test needs no picture library."""
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class Server:
    def __init__(self, workdir):
        # Appending: the test reads the file through the same open file, and its seeks must not move
        # where the server writes.
        self.log = open(os.path.join(workdir, "server.log"), "a+")
        self.proc = subprocess.Popen([SERVER, "--db", os.path.join(workdir, "shop.db"), "--listen", "127.0.0.1:0",
                                      "--threads", "8"], stdout=self.log, stderr=subprocess.STDOUT)
        self.base, self.code = None, None
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and not (self.base and self.code):
            self.log.seek(0)
            text = self.log.read()
            m = re.search(r"serving (http://127\.0\.0\.1:\d+)/api/v3/", text)
            if m:
                self.base = m.group(1)
            m = re.search(r"setup code ([A-Z0-9]{4}-[A-Z0-9]{4})", text)
            if m:
                self.code = m.group(1)
            time.sleep(0.05)
        if not (self.base and self.code):
            raise RuntimeError("the server printed no address and setup code:\n" + text)

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def api(base, method, path, body=None, token=None):
    req = urllib.request.Request(base + "/api/v3/" + path, method=method,
                                 data=None if body is None else json.dumps(body).encode())
    if token:
        req.add_header("Authorization", "Bearer " + token)
    if body is not None:
        req.add_header("Content-Type", "application/json; charset=UTF-8")
    try:
        with urllib.request.urlopen(req, timeout=20) as r:
            return r.status, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.read()


def browser(profile):
    o = webdriver.ChromeOptions()
    o.binary_location = shutil.which("chromium")
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                 "--window-size=1280,900", "--lang=en-US"]:
        o.add_argument(flag)
    if os.geteuid() == 0:
        o.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    d = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=o)
    d.set_page_load_timeout(30)
    return d


class Site:
    def __init__(self, driver, base):
        self.d, self.base = driver, base

    def open(self, path):
        self.d.get(self.base + path)

    def fill(self, form, values):
        for name, value in values.items():
            el = form.find_element(By.NAME, name)
            tag, kind = el.tag_name, el.get_attribute("type")
            if tag == "select":
                Select(el).select_by_value(value)
            elif kind == "checkbox":
                if el.is_selected() != bool(value):
                    el.click()
            elif kind == "file":
                el.send_keys(value)
            else:
                el.clear()
                el.send_keys(value)

    def submit(self, form, op=None):
        """Presses the form's button (the one for `op`) and waits for the next page."""
        old = self.d.find_element(By.TAG_NAME, "html")
        button = form.find_element(By.CSS_SELECTOR, "button[value='%s']" % op if op else "button[type=submit]")
        self.d.execute_script("arguments[0].scrollIntoView({block:'center'})", button)
        button.click()
        WebDriverWait(self.d, 20).until(lambda d: old.id != d.find_element(By.TAG_NAME, "html").id)

    def form_with(self, button_value):
        return self.d.find_element(By.XPATH, "//form[.//button[@value='%s']]" % button_value)

    def post(self, path, values, op):
        self.open(path)
        f = self.form_with(op)
        self.fill(f, values)
        self.submit(f, op)

    def text(self):
        return self.d.find_element(By.TAG_NAME, "body").text

    def error(self):
        els = self.d.find_elements(By.CSS_SELECTOR, "p.error")
        return els[0].text if els else ""

    def shot(self, name):
        """The whole page at a desktop and a phone width."""
        for label, width, height, mobile in [("desktop", 1280, 900, False), ("phone", 390, 844, True)]:
            self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
            size = self.d.execute_cdp_cmd("Page.getLayoutMetrics", {})["cssContentSize"]
            wide = self.d.execute_script("return document.documentElement.scrollWidth")
            check(wide <= width + 1, "%s fits the %s width (%d > %d)" % (name, label, wide, width))
            data = self.d.execute_cdp_cmd("Page.captureScreenshot", {
                "format": "png", "captureBeyondViewport": True,
                "clip": {"x": 0, "y": 0, "width": width, "height": min(int(size["height"]) + 1, 6000), "scale": 1}})
            import base64
            with open(os.path.join(SHOTS, "%s-%s.png" % (name, label)), "wb") as f:
                f.write(base64.b64decode(data["data"]))
        self.d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def main():
    for tool in ("chromium", "chromedriver"):
        if not shutil.which(tool):
            print("skipped: %s is not on PATH (scripts/setup installs it)" % tool)
            return 77
    os.makedirs(SHOTS, exist_ok=True)
    work = tempfile.mkdtemp(prefix="qpos-back-office-")
    server = Server(work)
    d = browser(os.path.join(work, "chromium-profile"))
    s = Site(d, server.base)
    started = time.monotonic()
    try:
        run(s, server, work)
    finally:
        d.quit()
        server.stop()
        print("browser test took %.1f s" % (time.monotonic() - started))
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


def run(s, server, work):
    base = server.base
    # First run: the setup page, refused without the right code.
    s.open("/admin/")
    check(d_path(s) == "/admin/setup", "an empty server opens at the setup page")
    s.shot("en-setup")
    setup = {"shop_name": "ครัวคุณยาย Grandma's Kitchen", "owner_name": "Pim Owner", "owner_email": "pim@grandma.example",
             "password": "owner-pass-1", "password2": "owner-pass-1"}
    f = s.d.find_element(By.CSS_SELECTOR, "form")
    s.fill(f, dict(setup, code="AAAA-AAAA"))
    s.submit(f)
    check("setup code is not right" in s.error(), "a wrong setup code is refused")
    check(api(base, "POST", "user/login", {"email": setup["owner_email"], "password": setup["password"]})[0] == 401,
          "no owner exists after a wrong code")
    f = s.d.find_element(By.CSS_SELECTOR, "form")
    s.fill(f, dict(setup, code=server.code.lower()))
    s.submit(f)
    check(d_path(s) == "/admin/shop", "setup signs the owner in at the shop page")
    # The code is gone once the owner exists.
    s.open("/admin/setup")
    check(d_path(s) == "/admin/login", "the setup page is gone once the shop exists")

    # Shop profile.
    s.post("/admin/shop", {"name": "ครัวคุณยาย", "name_en": "Grandma's Kitchen", "legal_name": "บริษัท ครัวคุณยาย จำกัด",
                           "legal_name_en": "Grandma's Kitchen Co., Ltd.", "address": "12 ถนนนิมมาน เชียงใหม่ 50200",
                           "legal_address": "12 ถนนนิมมานเหมินท์ ตำบลสุเทพ อำเภอเมือง เชียงใหม่ 50200",
                           "phone": "053-111-222", "taxId": "0505560001234", "office": "branch", "branch_no": "00002",
                           "vat_exclude": "0", "vat": "7", "services_charge_enable": True, "services_charge": "10",
                           "force_cash_shift": True, "report_lv": "1", "promptpay_id": "0812345678",
                           "receipt_header": "ยินดีต้อนรับ", "receipt_footer": "ขอบคุณค่ะ\nThank you"}, "save")
    check("Saved." in s.text(), "the shop profile saves")
    s.post("/admin/shop", {"taxId": "12345"}, "save")
    check("13 digits" in s.error(), "a short tax id is refused")

    # Floor: 2 areas, 10 tables; one renamed, one moved to the other area.
    for area in ["ในร้าน Indoor", "ระเบียง Terrace"]:
        s.post("/admin/floor", {"name": area}, "add_area")
    s.open("/admin/floor")
    area_ids = [o.get_attribute("value") for o in
                Select(s.form_with("add_table").find_element(By.NAME, "area_id")).options]
    check(len(area_ids) == 2, "two areas")
    for i in range(10):
        s.post("/admin/floor", {"area_id": area_ids[i // 5], "name": ("T%d" if i < 5 else "R%d") % (i % 5 + 1)}, "add_table")
    s.open("/admin/floor")
    rows = s.d.find_elements(By.XPATH, "//form[.//button[@value='save_table']]")
    check(len(rows) == 10, "ten tables on the floor page (%d)" % len(rows))
    s.fill(rows[0], {"name": "T1 หน้าต่าง", "area_id": area_ids[1]})
    s.submit(rows[0], "save_table")
    # Where the first area's tables stand: two rows of two.
    places = {}
    for i in range(4):
        s.open("/admin/floor")
        row = s.d.find_elements(By.XPATH, "//form[.//button[@value='save_table']]")[i]
        place = {"x": str(20 + 200 * (i % 2)), "y": str(20 + 160 * (i // 2)), "w": "160", "h": "120"}
        places[row.find_element(By.NAME, "name").get_attribute("value")] = place
        s.fill(row, place)
        s.submit(row, "save_table")
        check("Saved." in s.text(), "a table's place saves (%s)" % s.error())
    check(len(s.d.find_elements(By.CSS_SELECTOR, "svg.plan rect")) == 10, "the floor page draws every table")
    s.fill(s.d.find_elements(By.XPATH, "//form[.//button[@value='save_table']]")[0], {"x": "-3"})
    s.submit(s.d.find_elements(By.XPATH, "//form[.//button[@value='save_table']]")[0], "save_table")
    check(s.error() != "", "a place off the plan is refused")

    # Menu: 3 categories, 12 items with options and pictures.
    cats = [("อาหารจานเดียว One-plate", "Dishes"), ("ของหวาน Desserts", "Dishes"), ("เครื่องดื่ม Drinks", "Products")]
    for name, kind in cats:
        s.post("/admin/menu", {"name": name, "type": kind}, "add_category")
    s.open("/admin/menu")
    cat_ids = [a.get_attribute("href").split("=")[-1] for a in s.d.find_elements(By.XPATH, "//a[contains(@href,'item?category=')]")]
    check(len(cat_ids) == 3, "three categories")
    items = [
        (0, "ข้าวผัดกะเพรา", "Holy basil rice", 60, "kitchen", "multiple", "ไข่ดาว = 10\nเพิ่มพิเศษ = 20", True),
        (0, "ข้าวซอยไก่", "Khao soi chicken", 80, "kitchen", "multiple", "เพิ่มไก่ = 25", True),
        (0, "ผัดไทย", "Pad Thai", 0, "kitchen", "single", "ผัดไทยกุ้ง = 120\nผัดไทยไก่ = 90", False,
         "เนื้อสัตว์ Protein", "ท็อปปิ้ง Add-ons | multiple | ไข่ดาว = 10; กุ้งเพิ่ม = 30"),
        (0, "ข้าวมันไก่", "Chicken rice", 55, "kitchen", "single", "", False),
        (1, "ข้าวเหนียวมะม่วง", "Mango sticky rice", 90, "kitchen", "single", "", False),
        (1, "บัวลอย", "Bua loy", 0, "kitchen", "single", "บัวลอยธรรมดา = 40\nบัวลอยไข่หวาน = 50", False),
        (1, "ไอศกรีมกะทิ", "Coconut ice cream", 45, "kitchen", "multiple", "ถั่วลิสง = 5", False),
        (1, "ทับทิมกรอบ", "Red rubies", 50, "kitchen", "single", "", False),
        (2, "ชาไทย", "Thai iced tea", 0, "bar", "single", "แก้วเล็ก = 40\nแก้วใหญ่ = 55", False),
        (2, "กาแฟเย็น", "Iced coffee", 0, "bar", "single", "แก้วเล็ก = 45\nแก้วใหญ่ = 60", False),
        (2, "น้ำมะพร้าว", "Coconut water", 60, "bar", "single", "", False),
        (2, "น้ำเปล่า", "Water", 15, "bar", "single", "", False),
    ]
    pictures = []
    for i, (cat, th, en, price, station, choice, options, spicy, *sets) in enumerate(items):
        path = os.path.join(work, "item%d.png" % i)
        with open(path, "wb") as f:
            f.write(png(320 + 40 * i, 240, (40 + 17 * i, 120, 200 - 13 * i)))
        pictures.append(path)
        s.open("/admin/item?category=" + cat_ids[cat])
        f = s.form_with("save")
        s.fill(f, {"name_th": th, "name_en": en, "description": "", "price": str(price), "station": station,
                   "choice": choice, "options": options, "spicy": spicy, "picture": path})
        if sets:
            s.fill(f, {"group_name": sets[0], "more_options": sets[1]})
        if i == 0:
            check(s.d.find_element(By.ID, "preview").get_attribute("src").startswith("blob:"),
                  "the chosen picture shows before it is sent")
            s.shot("en-item-new")
        s.submit(f, "save")
        check("Saved." in s.text(), "item %s saves (%s)" % (en, s.error()))
    # A category's picture, on its row of the menu page.
    s.open("/admin/menu")
    cat_picture = os.path.join(work, "category.png")
    with open(cat_picture, "wb") as f:
        f.write(png(480, 320, (220, 150, 60)))
    row = s.form_with("save_category")
    s.fill(row, {"picture": cat_picture})
    s.submit(row, "save_category")
    check("Saved." in s.text(), "the category picture saves (%s)" % s.error())
    check(s.d.find_elements(By.CSS_SELECTOR, "img[src='/images/%s.jpg']" % cat_ids[0]) != [],
          "the menu page shows the category's picture")
    # An upload that is no picture, and one too large, are refused and change nothing.
    s.open("/admin/menu")
    first_item = s.d.find_element(By.XPATH, "//a[contains(@href,'item?id=')]").get_attribute("href").split("=")[-1]
    fake = os.path.join(work, "fake.png")
    with open(fake, "wb") as f:
        f.write(b"<script>alert(1)</script>" * 20)
    s.open("/admin/item?id=" + first_item)
    f = s.form_with("save")
    s.fill(f, {"picture": fake, "price": "61"})
    s.submit(f, "save")
    check("not a PNG or JPEG" in s.error(), "a file that is no picture is refused (%s)" % s.error())
    big = os.path.join(work, "big.png")
    with open(big, "wb") as f:
        f.write(png(2000, 2000, (1, 2, 3))[:-12] + os.urandom(950 * 1024) + png(1, 1, (0, 0, 0))[-12:])
    s.open("/admin/item?id=" + first_item)
    f = s.form_with("save")
    s.fill(f, {"picture": big})
    s.submit(f, "save")
    check("larger than" in s.error(), "an oversized picture is refused (%s)" % s.error())
    s.open("/admin/item?id=" + first_item)
    check(s.d.find_element(By.NAME, "price").get_attribute("value") == "60", "a refused upload changed nothing")
    s.shot("en-item-edit")

    # A coupon, a payment method, a reason, 3 staff.
    s.post("/admin/coupons", {"name": "สมาชิก 10%", "code": "MEMBER10", "value": "10", "distype": "1"}, "add")
    check("MEMBER10" in s.text(), "the coupon is listed")
    s.post("/admin/payments", {"name": "QR พร้อมเพย์", "method": "PromptPay", "gateway": "scb_prompt_pay"}, "add")
    s.post("/admin/reasons", {"kind": "item", "reason": "ของหมด Out of stock"}, "add")
    staff = [("Nok Manager", "nok@grandma.example", "manager"), ("Dao Cashier", "dao@grandma.example", "cashier"),
             ("Lek Waiter", "lek@grandma.example", "staff")]
    for name, email, role in staff:
        s.post("/admin/staff", {"name": name, "email": email, "role": role, "password": "staff-pass-1"}, "add")
        check(email in s.text(), "staff %s added (%s)" % (email, s.error()))

    # The menu as CSV: download, change a price and add an item, send back.
    cookies = {c["name"]: c["value"] for c in s.d.get_cookies()}
    req = urllib.request.Request(base + "/admin/menu.csv", headers={"Cookie": "qpos_admin=" + cookies["qpos_admin"]})
    original = urllib.request.urlopen(req, timeout=20).read().decode("utf-8-sig")
    rows = list(csv.reader(io.StringIO(original)))
    check(len(rows) == 13, "the CSV has a header and 12 items (%d rows)" % len(rows))
    header = rows[0]
    check(rows[1][header.index("options")] == "ไข่ดาว = 10; เพิ่มพิเศษ = 20", "options travel in the CSV")
    rows[4][header.index("price")] = "65"  # ข้าวมันไก่
    rows.append(["เครื่องดื่ม Drinks", "Products", "โซดา", "Soda", "", "25", "bar", "single", "", "0", "0", "", "", ""])
    pad = rows[3]
    check(pad[header.index("option_set")] == "เนื้อสัตว์ Protein" and
          pad[header.index("more_options")] == "ท็อปปิ้ง Add-ons | multiple | ไข่ดาว = 10; กุ้งเพิ่ม = 30",
          "the sets of options travel in the CSV (%s)" % pad)
    out = io.StringIO()
    csv.writer(out, lineterminator="\r\n").writerows(rows)
    good = os.path.join(work, "menu.csv")
    with open(good, "w", encoding="utf-8-sig") as f:
        f.write(out.getvalue())
    bad = os.path.join(work, "bad.csv")
    bad_rows = [list(r) for r in rows]
    bad_rows[2][header.index("price")] = "ten"
    bad_rows[3][header.index("station")] = "garden"
    out = io.StringIO()
    csv.writer(out, lineterminator="\r\n").writerows(bad_rows)
    with open(bad, "w", encoding="utf-8") as f:
        f.write(out.getvalue())
    s.post("/admin/csv", {"file": bad}, "import")
    err = s.error()
    check("row 3, column price" in err and "row 4, column station" in err, "a bad CSV names row and column (%s)" % err)
    s.shot("en-csv-refused")
    s.post("/admin/csv", {"file": good}, "import")
    check("Saved." in s.text(), "the CSV is taken (%s)" % s.error())
    again = urllib.request.urlopen(req, timeout=20).read().decode("utf-8-sig")
    again_rows = list(csv.reader(io.StringIO(again)))
    check(len(again_rows) == 14 and again_rows[4][header.index("price")] == "65", "the CSV round trip kept the changes")
    check(sorted(map(tuple, again_rows)) == sorted(map(tuple, rows)), "the CSV reads back as it was sent")

    # Sold out today.
    s.open("/admin/menu")
    sold = s.d.find_element(By.XPATH, "//form[.//button[@value='sold_out']]")
    sold_id = sold.find_element(By.NAME, "id").get_attribute("value")
    s.submit(sold, "sold_out")
    check("Sold out today" in s.d.find_element(By.XPATH, "//a[contains(@href,'item?id=%s')]/.." % sold_id).text,
          "the item shows as sold out")

    # A waiter cannot use the back office.
    s.d.delete_all_cookies()
    s.open("/admin/login")
    f = s.d.find_element(By.CSS_SELECTOR, "form")
    s.fill(f, {"email": "lek@grandma.example", "password": "staff-pass-1"})
    s.submit(f)
    check("owners and managers" in s.error(), "a waiter is refused at sign-in")
    s.shot("en-login")
    s.fill(s.d.find_element(By.CSS_SELECTOR, "form"), {"email": setup["owner_email"], "password": setup["password"]})
    s.submit(s.d.find_element(By.CSS_SELECTOR, "form"))
    check(d_path(s) == "/admin/shop", "the owner signs in")

    # Every page in English and Thai, at both widths.
    for page in PAGES:
        s.open("/admin/" + page)
        s.shot("en-" + page)
    s.open("/admin/lang?to=th&back=/admin/menu")
    check("เมนู" in s.d.find_element(By.TAG_NAME, "h1").text, "the menu page in Thai")
    for page in PAGES:
        s.open("/admin/" + page)
        check(s.d.find_element(By.TAG_NAME, "html").get_attribute("lang") == "th", "%s is in Thai" % page)
        s.shot("th-" + page)
    s.open("/admin/item?id=" + first_item)
    s.shot("th-item-edit")
    s.post("/admin/csv", {"file": bad}, "import")
    check("แถว 3 คอลัมน์ price" in s.error(), "the CSV refusal in Thai (%s)" % s.error())
    s.shot("th-csv-refused")
    s.d.delete_all_cookies()
    s.open("/admin/lang?to=th&back=/admin/login")
    s.shot("th-login")

    # The shop as a till reads it.
    code, body = api(base, "POST", "user/login", {"email": "dao@grandma.example", "password": "staff-pass-1"})
    check(code == 200, "the cashier signs in through the interface")
    user = json.loads(body)
    token, shop = user["apiToken"], user["shopId"]
    shop_doc = json.loads(api(base, "GET", "%d/shop" % shop, token=token)[1])
    check(shop_doc["taxId"] == "0505560001234" and shop_doc["branch"] == "00002", "profile reaches the till")
    check(shop_doc["setting"]["services_charge_enable"] == 1 and shop_doc["setting"]["force_cash_shift"] == 1,
          "settings reach the till")
    check(shop_doc["setting"]["static_qr_data"].startswith("000201"), "the PromptPay QR is made from the id")
    check(isinstance(shop_doc.get("catalogStamp"), int), "the shop carries its catalogue stamp")
    areas = json.loads(api(base, "GET", "%d/areas" % shop, token=token)[1])
    floor = [json.loads(api(base, "GET", "%d/tables/%d" % (shop, a["id"]), token=token)[1]) for a in areas]
    counts = [len(t) for t in floor]
    check(counts == [4, 6], "tables per area after the move (%s)" % counts)
    check(floor[1][-1]["name"] == "T1 หน้าต่าง", "a moved table goes to the end of its new area")
    categories = json.loads(api(base, "GET", "%d/categories" % shop, token=token)[1])
    check([c["name"] for c in categories] == [c[0] for c in cats], "categories in order")
    menu = {}
    for c in categories:
        for it in json.loads(api(base, "GET", "%d/items/categoryId/%d" % (shop, c["id"]), token=token)[1]):
            menu[it["labelname"]] = it
    check(len(menu) == 13, "13 items after the CSV (%d)" % len(menu))
    basil = menu.get("Holy basil rice", {})
    check(basil.get("productType") == 3 and [(o["name"], o["price"]) for o in basil.get("options", [])] ==
          [("ไข่ดาว", 10), ("เพิ่มพิเศษ", 20)], "an item's add-ons are priced as entered")
    check(menu.get("Thai iced tea", {}).get("productType") == 1, "a bar item is a ticket-only item")
    pad = menu.get("Pad Thai", {})
    check(pad.get("productType") == 2, "a single choice prices by the option")
    check(pad.get("optionGroups") == [{"name": "เนื้อสัตว์ Protein", "multiple": 0},
                                      {"name": "ท็อปปิ้ง Add-ons", "multiple": 1}] and
          [(o["name"], o.get("group", 0)) for o in pad.get("options", [])] ==
          [("ผัดไทยกุ้ง", 0), ("ผัดไทยไก่", 0), ("ไข่ดาว", 1), ("กุ้งเพิ่ม", 1)],
          "both sets of options reach the till (%s)" % pad.get("options"))
    check(categories[0]["imageUrl"] == "", "a category picture is no address for the till")
    with urllib.request.urlopen(base + "/images/%d.jpg" % categories[0]["id"], timeout=20) as r:
        check(r.headers["Content-Type"] == "image/jpeg" and r.read()[:3] == b"\xff\xd8\xff",
              "the category picture is served where the tills look")
    placed = {t["name"]: t for t in floor[0]}
    for name, place in places.items():
        t = placed.get(name, {})
        check([t.get(k) for k in "xywh"] == [float(place[k]) for k in "xywh"],
              "table %s stands where it was put (%s)" % (name, t))
    check(menu.get("Chicken rice", {}).get("price") == 65, "the CSV price reached the till")
    check(sum(1 for it in menu.values() if it.get("soldOutUntil", 0) > time.time()) == 1, "one item is sold out today")
    stem = basil.get("imageUrl", "")
    with urllib.request.urlopen(base + "/uploads/restorants/%s_large.jpg" % stem, timeout=20) as r:
        pic = r.read()
        check(r.headers["Content-Type"] == "image/jpeg" and pic[:3] == b"\xff\xd8\xff", "the picture is served as JPEG")
    coupons = json.loads(api(base, "GET", "%d/coupons" % shop, token=token)[1])
    check([c["code"] for c in coupons] == ["MEMBER10"], "the coupon reaches the till")
    code, _ = api(base, "POST", "user/login", {"email": "lek@grandma.example", "password": "staff-pass-1"})
    check(code == 200, "the waiter signs in at a till")
    till(base, work)


def till(base, work):
    """The cashier's till over the real screens: the entered menu, its pictures, the sold-out card
    and the dish with both sets of options, chicken with a fried egg and extra shrimp (90 + 10 + 30)."""
    if not os.path.exists(APP_TESTS):
        check(False, "no app test program to play the till (%s)" % APP_TESTS)
        return
    for lang in ("en", "th"):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QPOS_SHOP_API=base + "/api/v3/",
                   QPOS_SHOP_EMAIL="dao@grandma.example", QPOS_SHOP_PASSWORD="staff-pass-1",
                   QPOS_SHOP_CATEGORY="อาหารจานเดียว One-plate", QPOS_SHOP_SOLD_OUT="ข้าวผัดกะเพรา",
                   QPOS_SHOP_DISH="ผัดไทย", QPOS_SHOP_CHOICES="1;m:0,1", QPOS_SHOP_TOTAL="130",
                   QPOS_SHOP_PICTURES="4", QPOS_SHOP_LANG=lang, QPOS_SHOP_SHOTS=os.path.join(SHOTS, "till-" + lang))
        run = subprocess.run([APP_TESTS, "--gtest_also_run_disabled_tests",
                              "--gtest_filter=ShopRoadTest.DISABLED_AShopEnteredInTheBackOfficeIsSoldAtTheTill"],
                             env=env, cwd=work, capture_output=True, text=True, timeout=180)
        print(run.stdout[-3000:], run.stderr[-2000:], flush=True)
        check(run.returncode == 0 and "[  PASSED  ] 1 test" in run.stdout,
              "the till (%s) sells from the entered shop" % lang)


def d_path(s):
    return urllib.request.urlparse(s.d.current_url).path if hasattr(urllib.request, "urlparse") else \
        re.sub(r"^https?://[^/]+", "", s.d.current_url).split("?")[0]


if __name__ == "__main__":
    sys.exit(main())
