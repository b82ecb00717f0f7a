drop table if exists orders;
create table orders (
  id integer primary key,
  customer text,
  city text,
  amount numeric,
  ordered timestamp,
  paid integer
);
drop table if exists sales;
create table sales (
  sku text,
  qty integer,
  price numeric,
  sold timestamp
);
