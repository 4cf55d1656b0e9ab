-- Mercanta's database. Money columns are NUMERIC(19,4) (four decimals);
-- the catalogue layer treats NUMERIC and DECIMAL columns as money.
-- Column order is part of the file format: list column specifications
-- pick PRODUCTS and RECIPIENTS columns by position.

CREATE TABLE CATEGORIES (
  ID          VARCHAR(2)   NOT NULL PRIMARY KEY,
  Description VARCHAR(50)  NOT NULL UNIQUE,
  LISTVIEW    VARCHAR(30)
);

CREATE TABLE PRODUCTS (
  Code        INTEGER      NOT NULL PRIMARY KEY,
  Category    VARCHAR(2)   NOT NULL REFERENCES CATEGORIES (ID) ON DELETE CASCADE,
  Description VARCHAR(50),
  CaseLot     INTEGER,
  CSRP        NUMERIC(19,4),
  CBV         NUMERIC(19,4),
  CPV         DOUBLE,
  CDP         NUMERIC(19,4),
  CMP         NUMERIC(19,4),
  SRP         NUMERIC(19,4),
  BV          NUMERIC(19,4),
  PV          DOUBLE,
  DP          NUMERIC(19,4),
  MP          NUMERIC(19,4),
  OnHand      INTEGER      DEFAULT 0,
  ReOrderLvl  INTEGER      DEFAULT 0,
  ReOrderQty  INTEGER      DEFAULT 0,
  Maximum     INTEGER      DEFAULT 0,
  OnOrder     INTEGER      DEFAULT 0,
  Reserved    INTEGER      DEFAULT 0,
  HTD         INTEGER      DEFAULT 0,
  YTD         INTEGER      DEFAULT 0,
  MTD         INTEGER      DEFAULT 0,
  Status      DOUBLE       DEFAULT 0
);
CREATE INDEX PRODUCTS_Category ON PRODUCTS (Category, Code);
-- Completion of a description as it is typed, in either case.
CREATE INDEX PRODUCTS_Description ON PRODUCTS (Description COLLATE NOCASE);

CREATE TABLE RECIPIENTS (
  Code          INTEGER     NOT NULL PRIMARY KEY AUTOINCREMENT,
  Category      VARCHAR(2)  NOT NULL REFERENCES CATEGORIES (ID) ON DELETE CASCADE,
  Company       VARCHAR(50),
  Contact       VARCHAR(50),
  Name          VARCHAR(50),
  Telephone     VARCHAR(20),
  Facsimile     VARCHAR(20),
  MobilePhone   VARCHAR(20),
  CellularPhone VARCHAR(20),
  Address1      VARCHAR(30),
  Address2      VARCHAR(30),
  Address3      VARCHAR(30),
  AddressCode   VARCHAR(15),
  Postal1       VARCHAR(30),
  Postal2       VARCHAR(30),
  Postal3       VARCHAR(30),
  PostalCode    VARCHAR(15),
  Status        VARCHAR(50)
);
CREATE INDEX RECIPIENTS_Category ON RECIPIENTS (Category, Code);

CREATE TABLE TRANSACTIONS (
  TrxID        INTEGER      NOT NULL PRIMARY KEY AUTOINCREMENT,
  TrxNumber    INTEGER,
  TrxType      INTEGER,
  TrxDate      DATE,
  TrxRecipient INTEGER      REFERENCES RECIPIENTS (Code),
  TrxRef       VARCHAR(50),
  TrxNote      VARCHAR(50),
  TrxDiscount  DOUBLE       DEFAULT 0,
  TrxTotal     NUMERIC(19,4) DEFAULT 0,
  TrxVat       DOUBLE       DEFAULT 0,
  TRXSTATUS    INTEGER      NOT NULL DEFAULT 0,
  -- A credit note made from an invoice: the invoice's TrxID.
  CreditFor    INTEGER      REFERENCES TRANSACTIONS (TrxID)
);
-- No two documents of one type share a number.
CREATE UNIQUE INDEX TRANSACTIONS_Type ON TRANSACTIONS (TrxType, TrxNumber);
CREATE INDEX TRANSACTIONS_Recipient ON TRANSACTIONS (TrxRecipient);
-- The period reports; the purchase orders' one by type and date.
CREATE INDEX TRANSACTIONS_Date ON TRANSACTIONS (TrxDate);
CREATE INDEX TRANSACTIONS_TypeDate ON TRANSACTIONS (TrxType, TrxDate);
CREATE INDEX TRANSACTIONS_CreditFor ON TRANSACTIONS (CreditFor);

CREATE TABLE TRXITEMS (
  ID        INTEGER       NOT NULL PRIMARY KEY AUTOINCREMENT,
  TrxID     INTEGER       NOT NULL REFERENCES TRANSACTIONS (TrxID),
  Code      INTEGER       NOT NULL REFERENCES PRODUCTS (Code),
  CaseQty   BIT           NOT NULL DEFAULT 0,
  Quantity  INTEGER       DEFAULT 0,
  Discount  DOUBLE        DEFAULT 0,
  Price     NUMERIC(19,4) DEFAULT 0,
  Points    DOUBLE        DEFAULT 0,
  BusValue  NUMERIC(19,4) DEFAULT 0
);
CREATE INDEX TRXITEMS_Trx ON TRXITEMS (TrxID);
CREATE INDEX TRXITEMS_Code ON TRXITEMS (Code);

CREATE TABLE SYSTEMINFO (
  ID          INTEGER      NOT NULL PRIMARY KEY AUTOINCREMENT,
  CompanyName VARCHAR(50),
  CompanyReg  VARCHAR(30),
  Address1    VARCHAR(30),
  Address2    VARCHAR(30),
  Address3    VARCHAR(30),
  AddressCode VARCHAR(15),
  Phone       VARCHAR(20),
  Facsimile   VARCHAR(20),
  EMAIL       VARCHAR(30),
  TaxReg      VARCHAR(30),
  TaxRate     DOUBLE       DEFAULT 0,
  TaxName     VARCHAR(20),
  NEXTINVOICE INTEGER      DEFAULT 1,
  NEXTCREDIT  INTEGER      DEFAULT 1,
  NEXTORDER   INTEGER      DEFAULT 1,
  SPONSOR     VARCHAR(20)
);

-- The schema version this file has reached (see datasql.cpp).
PRAGMA user_version = 4;
