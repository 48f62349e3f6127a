-- The suite's tables trimmed to the columns the program may count on (what the goods list, the
-- till, the goods receipt and the hand terminal promise it); the other columns of schema.sql
-- are those programs' own. Loaded after schema.sql (scripts/testdb promised), so that the tests
-- can run on a database that has no more than that. IDUCTENKY stays: the database's own
-- write-off procedure keeps it.
ALTER TABLE seznam DROP COLUMN id;
ALTER TABLE seznamean DROP COLUMN id;
ALTER TABLE strediska DROP COLUMN NAZEV;
ALTER TABLE prijem DROP COLUMN ICO, DROP COLUMN CISLOFAKT;
ALTER TABLE uctenkynakl DROP COLUMN id;
ALTER TABLE sklinv DROP COLUMN id, DROP COLUMN TERMINAL;
ALTER TABLE sklinvarch DROP COLUMN id, DROP COLUMN TERMINAL;
ALTER TABLE velmo DROP COLUMN id;
