-- The delivered categories. The program never adds or renames one.
-- Products: A Code, B Category, C Description, D CaseLot, E CSRP, F CBV, G CPV,
-- H CDP, I CMP, J SRP, K BV, L PV, M DP, N MP, O OnHand ...
-- Recipients: A Code, B Category, C Company, D Contact, E Name, F Telephone,
-- G Facsimile, H MobilePhone, I CellularPhone, J Address1 ... R Status.
INSERT INTO CATEGORIES (ID, Description, LISTVIEW) VALUES
 ('AA', 'Personal Care',          'CAJMNLKO'),
 ('AB', 'Home Care',              'CAJMNLKO'),
 ('AC', 'Nutrition',              'CAJMNLKO'),
 ('AD', 'Cosmetics & Fragrances', 'CAJMNLKO'),
 ('BA', 'Product Brochures',      'CAJMO'),
 ('BB', 'Catalogues',             'CAJMO'),
 ('BC', 'Training Manuals',       'CAJMO'),
 ('BD', 'Business Kits',          'CAJMNLKO'),
 ('BE', 'Audio & Video',          'CAJMO'),
 ('BF', 'Stationery & Forms',     'CAJMO'),
 ('BG', 'Promotional Items',      'CAJMO'),
 ('CA', 'Retail Customers',       'CAEFHJ'),
 ('CB', 'Member Customers',       'CAEFHJ'),
 ('CC', 'Wholesale Customers',    'CAEFHJ'),
 ('CD', 'Prospects',              'CAEFHR'),
 ('DA', 'Front-line Distributors','CAEFHJ'),
 ('DB', 'Group Distributors',     'CAEFHJ'),
 ('SA', 'Orvel Supply Centres',   'CADFGJ');
