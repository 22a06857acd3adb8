-- The indexes the client's statements need on the portal database, for a portal whose tables lack them (the
-- legacy server keeps no index on the account's login nor on the link's account: every login and every
-- account watch would read the whole account table). Run it as the portal's administrator:
--
--     mariadb -u root -p < db/indexes.sql
--
-- Each index is created only when no index of its table starts with its columns already, whatever that
-- index is called: running the file again, or on a database made from db/schema.sql, changes nothing, and a
-- legacy index under another name is not built a second time. InnoDB builds a new index while the table
-- goes on being read and written.
--
-- Not here, because no statement of the client needs them: an index on the notes' key (DETALHE_NOTA.CHAVE;
-- the client never looks a note up by its key), on the link's company (VINCULO.CNP_EMPRESA; the links are
-- always reached from the account) and on the access log's id (LOG_CONTADOR.id_log, its AUTO_INCREMENT
-- column, which InnoDB always keeps indexed).
USE quelbor;

-- The account by its login: the login's account check (LOGIN and SENHA), the account watch every 30
-- seconds, and the list of the account's companies, which starts from the account.
SET @ddl = IF((SELECT COUNT(*) FROM information_schema.STATISTICS
               WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'PORTAL_CONTADOR' AND INDEX_TYPE = 'BTREE'
                 AND SEQ_IN_INDEX = 1 AND COLUMN_NAME = 'LOGIN') > 0,
    'DO 0',
    'CREATE INDEX IF NOT EXISTS idx_portal_contador_login ON PORTAL_CONTADOR (LOGIN)');
PREPARE ddl FROM @ddl;
EXECUTE ddl;
DEALLOCATE PREPARE ddl;

-- The account's links: the list of the account's companies (VINCULO by id_contador).
SET @ddl = IF((SELECT COUNT(*) FROM information_schema.STATISTICS
               WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'VINCULO' AND INDEX_TYPE = 'BTREE'
                 AND SEQ_IN_INDEX = 1 AND COLUMN_NAME = 'id_contador') > 0,
    'DO 0',
    'CREATE INDEX IF NOT EXISTS idx_vinculo_contador ON VINCULO (id_contador)');
PREPARE ddl FROM @ddl;
EXECUTE ddl;
DEALLOCATE PREPARE ddl;

-- The company by its CNPJ or CPF: the company register shown when a company is chosen, and each linked
-- company in the list of the account's companies. Usually the table's primary key already.
SET @ddl = IF((SELECT COUNT(*) FROM information_schema.STATISTICS
               WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'CADASTRO' AND INDEX_TYPE = 'BTREE'
                 AND SEQ_IN_INDEX = 1 AND COLUMN_NAME = 'CNPJ_CPF') > 0,
    'DO 0',
    'CREATE INDEX IF NOT EXISTS idx_cadastro_cnpj_cpf ON CADASTRO (CNPJ_CPF)');
PREPARE ddl FROM @ddl;
EXECUTE ddl;
DEALLOCATE PREPARE ddl;

-- A company's notes over a period, newest first: the notes search (every status and number), the notes
-- report, the numbering check, the month closing and the month's taxes (CNPJ equal, DATA a range, ordered
-- by DATA and HORA). An index that starts with CNPJ and DATA finds the same rows.
SET @ddl = IF((SELECT COUNT(*) FROM information_schema.STATISTICS company
               JOIN information_schema.STATISTICS day
                 ON day.TABLE_SCHEMA = company.TABLE_SCHEMA AND day.TABLE_NAME = company.TABLE_NAME
                AND day.INDEX_NAME = company.INDEX_NAME
               WHERE company.TABLE_SCHEMA = DATABASE() AND company.TABLE_NAME = 'DETALHE_NOTA'
                 AND company.INDEX_TYPE = 'BTREE' AND company.SEQ_IN_INDEX = 1 AND company.COLUMN_NAME = 'CNPJ'
                 AND day.SEQ_IN_INDEX = 2 AND day.COLUMN_NAME = 'DATA') > 0,
    'DO 0',
    'CREATE INDEX IF NOT EXISTS idx_detalhe_nota_cnpj_data ON DETALHE_NOTA (CNPJ, DATA, HORA)');
PREPARE ddl FROM @ddl;
EXECUTE ddl;
DEALLOCATE PREPARE ddl;
