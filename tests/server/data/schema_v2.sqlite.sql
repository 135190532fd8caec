-- The schema of a database written by qpos-server before the schema had one text for both
-- engines (sqlite, schema version 2), as its steps ran: the upgrade test opens a database made
-- from it.

-- step 1
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE shops(id INTEGER PRIMARY KEY, doc TEXT NOT NULL);
CREATE TABLE users(
  id INTEGER PRIMARY KEY,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  name TEXT NOT NULL,
  role TEXT NOT NULL,
  pass_hash TEXT NOT NULL);
CREATE TABLE sessions(
  token_hash BLOB PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created INTEGER NOT NULL);
CREATE INDEX sessions_user ON sessions(user_id);
CREATE TABLE login_codes(
  code_hash BLOB PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires INTEGER NOT NULL);
CREATE TABLE areas(
  id INTEGER PRIMARY KEY,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  name TEXT NOT NULL,
  position INTEGER NOT NULL DEFAULT 0);
CREATE TABLE shop_tables(
  id INTEGER PRIMARY KEY,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  area_id INTEGER NOT NULL REFERENCES areas(id),
  name TEXT NOT NULL,
  x REAL NOT NULL DEFAULT 0, y REAL NOT NULL DEFAULT 0, h REAL NOT NULL DEFAULT 0, w REAL NOT NULL DEFAULT 0,
  position INTEGER NOT NULL DEFAULT 0);
CREATE INDEX shop_tables_area ON shop_tables(shop_id, area_id);
CREATE TABLE categories(
  id INTEGER PRIMARY KEY,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  name TEXT NOT NULL,
  type TEXT NOT NULL,
  image_url TEXT NOT NULL DEFAULT '',
  position INTEGER NOT NULL DEFAULT 0);
CREATE TABLE items(
  id INTEGER PRIMARY KEY,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  category_id INTEGER NOT NULL REFERENCES categories(id),
  position INTEGER NOT NULL DEFAULT 0,
  doc TEXT NOT NULL);
CREATE INDEX items_category ON items(shop_id, category_id);
CREATE TABLE coupons(id INTEGER PRIMARY KEY, shop_id INTEGER NOT NULL REFERENCES shops(id), doc TEXT NOT NULL);
CREATE TABLE payment_methods(
  id INTEGER PRIMARY KEY, shop_id INTEGER NOT NULL REFERENCES shops(id), doc TEXT NOT NULL);
CREATE TABLE reasons(
  id INTEGER PRIMARY KEY,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  kind TEXT NOT NULL CHECK (kind IN ('order', 'item')),
  reason TEXT NOT NULL);
CREATE TABLE orders(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  table_id INTEGER NOT NULL,
  area_id INTEGER NOT NULL,
  status INTEGER NOT NULL,
  created INTEGER NOT NULL,
  closed INTEGER,
  doc TEXT NOT NULL);
CREATE INDEX orders_table ON orders(shop_id, table_id, status);
CREATE INDEX orders_active ON orders(shop_id, table_id) WHERE status = 0;
CREATE INDEX orders_created ON orders(shop_id, created);
CREATE INDEX orders_closed ON orders(shop_id, closed) WHERE status = 1;
CREATE TABLE order_keys(
  shop_id INTEGER NOT NULL,
  key TEXT NOT NULL,
  order_id INTEGER NOT NULL REFERENCES orders(id),
  PRIMARY KEY (shop_id, key));
CREATE TABLE kitchens(shop_id INTEGER PRIMARY KEY REFERENCES shops(id), doc TEXT NOT NULL);
CREATE TABLE notifications(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  type INTEGER NOT NULL,
  reciver_id INTEGER NOT NULL,
  message TEXT NOT NULL,
  title TEXT NOT NULL,
  status INTEGER NOT NULL,
  ts INTEGER NOT NULL);
CREATE INDEX notifications_type ON notifications(shop_id, type, ts);
CREATE TABLE cash_shifts(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  cashier_id INTEGER NOT NULL REFERENCES users(id),
  status INTEGER NOT NULL,
  open_time INTEGER NOT NULL,
  doc TEXT NOT NULL);
CREATE UNIQUE INDEX cash_shifts_one_open ON cash_shifts(shop_id, cashier_id) WHERE status = 0;
CREATE TABLE pos_ids(
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  serial TEXT NOT NULL,
  pos_id INTEGER NOT NULL,
  PRIMARY KEY (shop_id, serial));
CREATE TABLE scb_tokens(token_hash BLOB PRIMARY KEY, expires INTEGER NOT NULL);
CREATE TABLE scb_qr(
  ref1 TEXT PRIMARY KEY,
  shop_id INTEGER NOT NULL,
  order_id INTEGER NOT NULL,
  amount TEXT NOT NULL,
  payload TEXT NOT NULL,
  created INTEGER NOT NULL,
  paid INTEGER NOT NULL DEFAULT 0,
  paid_at INTEGER);

-- step 2
CREATE TABLE invoice_counters(
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  pos_id INTEGER NOT NULL,
  kind TEXT NOT NULL,
  training INTEGER NOT NULL,
  last_no INTEGER NOT NULL,
  PRIMARY KEY (shop_id, pos_id, kind, training));
CREATE TABLE tax_invoices(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  order_id INTEGER NOT NULL REFERENCES orders(id),
  kind TEXT NOT NULL CHECK (kind IN ('abbreviated', 'full')),
  training INTEGER NOT NULL,
  pos_id INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  number TEXT NOT NULL,
  issued INTEGER NOT NULL,
  doc TEXT NOT NULL DEFAULT '{}',
  issue_count INTEGER NOT NULL DEFAULT 1,
  UNIQUE (shop_id, kind, training, pos_id, seq),
  UNIQUE (order_id, kind));
CREATE INDEX tax_invoices_issued ON tax_invoices(shop_id, training, issued);
