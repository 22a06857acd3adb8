-- Fills the portal schema (db/schema.sql, loaded just before) with a portal of an office vendor's size, made
-- by the server itself from its SEQUENCE tables. The caller sets @notes, @companies, @accounts and @logins.
--
-- The shape, over 366 days ending on 2025-03-31:
-- * companies: number 1 is the measured one (11.111.111/0001-91), 48,800 notes of 10 KB XML in the year,
--   exactly 2,000 of them in any 15 days; the others share the rest of @notes unevenly (the n-th company's
--   share goes as n^-0.8: the biggest some thousand notes a day, the smallest a few a week);
-- * every company numbers its notes from its own first number on, one number in 997 left unused; about one
--   note in fifty is cancelled; the values spread from cents to hundreds of thousands of reais; the key has
--   the national layout's fields (state, year and month, issuer, model 55, series, number, emission type,
--   code; its check digit is not worked out, as no statement reads it); the XML of the others' notes is a few
--   hundred bytes;
-- * the notes are stored as a portal receives them: day after day, within the day by the hour they were
--   issued (08:00 to 18:00), every company's notes mixed with everyone else's;
-- * accounts: ten to an office; each linked to one to five companies of its office's, every company linked
--   to some offices; account 1 ('medido', password 'senha') is linked to the measured company; one in twenty
--   is blocked;
-- * the access log holds @logins rows over the year.
-- The secondary indexes of the schema, whichever they are, are dropped before the load and built again
-- after it, which takes a fraction of the time that keeping them up row by row would.

create database if not exists portalscale;
use portalscale;

set @first_day = date '2024-03-31';
set @days = 366;
set @measured_notes = 48800;
set @item = '<det nItem="1"><prod><xProd>PRODUTO</xProd><vProd>1.00</vProd></prod></det>';

-- Secondary keys of the portal's tables as the schema declares them.
create or replace table secondary_key as
select table_name, index_name, non_unique,
       group_concat(concat('`', column_name, '`', if(sub_part is null, '', concat('(', sub_part, ')')))
                    order by seq_in_index separator ', ') as columns_text
from information_schema.statistics
where table_schema = 'quelbor' and index_name <> 'PRIMARY'
group by table_name, index_name, non_unique;

delimiter //
for k in (select table_name, index_name from secondary_key) do
    execute immediate concat('alter table quelbor.`', k.table_name, '` drop key `', k.index_name, '`');
end for //
delimiter ;

-- The companies and how many notes each issues in the year.
create or replace table company (
    c            int primary key,
    cnpj         varchar(20) not null,
    digits       char(14) not null,
    uf_code      char(2) not null,
    weight       double not null,
    n            int not null default 0,
    first_number int not null,
    padded       bool not null,
    items        int not null
);

insert into company (c, cnpj, digits, uf_code, weight, first_number, padded, items)
select seq,
       concat(substr(d, 1, 2), '.', substr(d, 3, 3), '.', substr(d, 6, 3), '/', substr(d, 9, 4), '-',
              substr(d, 13, 2)),
       d,
       elt(1 + crc32(concat('uf', seq)) mod 10, '35', '35', '35', '33', '31', '41', '42', '43', '29', '52'),
       pow(seq, -0.8),
       1 + crc32(concat('first', seq)) mod 50000,
       crc32(concat('pad', seq)) mod 20 = 0,
       if(seq = 1, (10240 - 520) div length(@item), crc32(concat('items', seq)) mod 3)
from (select seq,
             if(seq = 1, '11111111000191',
                concat(lpad(seq * 7919 mod 100000000, 8, '0'), '0001', lpad(crc32(concat('dv', seq)) mod 100, 2, '0')))
                 as d
      from seq_1_to_100000 where seq <= @companies) numbered;

set @others = @notes - @measured_notes;
set @weights = (select sum(weight) from company where c > 1);
update company set n = if(c = 1, @measured_notes, floor(@others * weight / @weights));
update company set n = n + (@notes - (select sum(n) from company)) where c = 2;

insert into quelbor.CADASTRO (CNPJ_CPF, NOME_CLIENTE, FONE, INSCR_ESTADUAL, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP)
select cnpj, if(c = 1, 'EMPRESA MEDIDA LTDA', concat('EMPRESA ', c, ' COMERCIO LTDA')),
       concat('(11) 3', lpad(c, 3, '0'), '-', lpad(crc32(concat('fone', c)) mod 10000, 4, '0')),
       lpad(crc32(concat('ie', c)), 12, '0'), concat('RUA ', c), c mod 2000, 'CENTRO',
       elt(1 + c mod 4, 'SAO PAULO', 'CAMPINAS', 'SANTOS', 'SOROCABA'), 'SP',
       concat(lpad(c mod 100000, 5, '0'), '-000')
from company;

-- The notes, one day at a time: company c's notes ranked 0..n-1 over the year, the day of rank r being
-- floor(r * days / n), so each day takes the ranks from ceil(d * n / days) on.
-- Each day's statement is prepared afresh (a statement cached inside a loop trips over its own temporary
-- tables), the day in @d.
set @day_insert = '
insert into quelbor.DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, RECIBO, XML)
select cnpj, chave, valor, tipo, data, hora, protocolo, numero, recibo,
       concat(''<?xml version="1.0" encoding="UTF-8"?><nfeProc versao="4.00" '',
              ''xmlns="http://www.portalfiscal.inf.br/nfe"><NFe><infNFe Id="NFe'', chave,
              ''" versao="4.00"><ide><cUF>'', uf_code, ''</cUF><mod>55</mod><serie>1</serie><nNF>'', numero,
              ''</nNF><dhEmi>'', data, ''T'', hora, ''-03:00</dhEmi></ide><emit><CNPJ>'', digits,
              ''</CNPJ></emit>'', repeat(@item, items), ''<total><ICMSTot><vNF>'', replace(valor, '','', ''.''),
              ''</vNF></ICMSTot></total></infNFe></NFe><protNFe versao="4.00"><infProt><chNFe>'', chave,
              ''</chNFe><nProt>'', protocolo,
              ''</nProt><cStat>'', if(tipo = ''CANCELADA'', ''101'', ''100''), ''</cStat></infProt></protNFe></nfeProc>'')
from (
    select cnpj, digits, uf_code, items, data, hora, tipo, protocolo, recibo,
           if(padded, lpad(number, 9, ''0''), number) as numero,
           concat(uf_code, date_format(data, ''%y%m''), digits, ''55'', ''001'', lpad(number, 9, ''0''), ''1'',
                  lpad(h mod 100000000, 8, ''0''), h mod 10) as chave,
           concat(cents div 100, '','', lpad(cents mod 100, 2, ''0'')) as valor
    from (
        select c.cnpj, c.digits, c.uf_code, c.items, c.padded,
               @first_day + interval @d day as data,
               sec_to_time(28800 + (ranked.seq * 36000 + crc32(concat(''h'', c.c, ''-'', ranked.r)) mod 36000)
                           div ranked.per_day) as hora,
               if(crc32(concat(''t'', c.c, ''-'', ranked.r)) mod 50 = 7, ''CANCELADA'', ''APROVADA'') as tipo,
               c.first_number + ranked.r + ranked.r div 997 as number,
               crc32(concat(''k'', c.c, ''-'', ranked.r)) as h,
               ((crc32(concat(''v'', c.c, ''-'', ranked.r)) mod 1000) + 1)
                   * ((crc32(concat(''w'', c.c, ''-'', ranked.r)) mod 500) + 1)
                   * if(crc32(concat(''x'', c.c, ''-'', ranked.r)) mod 100 = 0, 100, 1) as cents,
               concat(c.uf_code, ''1'', date_format(@first_day + interval @d day, ''%y''),
                      lpad(crc32(concat(''p'', c.c, ''-'', ranked.r)) * 7 mod 10000000000, 10, ''0'')) as protocolo,
               concat(c.uf_code, ''1'',
                      lpad(crc32(concat(''r'', c.c, ''-'', ranked.r)) * 13 mod 1000000000000, 12, ''0'')) as recibo
        from company c
        join (select share.rc, share.per_day, s.seq, share.first_rank + s.seq as r
              from (select c as rc, (@d * n + @days - 1) div @days as first_rank,
                           ((@d + 1) * n + @days - 1) div @days - (@d * n + @days - 1) div @days as per_day
                    from company) share
              join seq_0_to_99999 s on s.seq < share.per_day) ranked on ranked.rc = c.c
    ) notes
) dressed
order by hora';
delimiter //
for day in 0 .. @days - 1 do
    set @d = day;
    execute immediate @day_insert;
end for //
delimiter ;

-- The accounts, ten to an office.
insert into quelbor.PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, ESCRITORIO, CPF, CNPJ, SITUACAO)
select seq, if(seq = 1, 'medido', concat('contador', seq)),
       if(seq = 1, 'senha', concat('s', crc32(concat('senha', seq)))),
       concat('CONTADOR ', seq), concat('ESCRITORIO ', (seq + 9) div 10),
       concat(lpad(crc32(concat('cpf', seq)) mod 1000, 3, '0'), '.', lpad(seq div 1000 mod 1000, 3, '0'), '.',
              lpad(seq mod 1000, 3, '0'), '-', lpad(crc32(concat('cpfdv', seq)) mod 100, 2, '0')),
       concat(lpad((seq + 9) div 10 mod 100, 2, '0'), '.', lpad((seq + 9) div 10 mod 1000, 3, '0'), '.444/0001-',
              lpad(crc32(concat('esc', (seq + 9) div 10)) mod 100, 2, '0')),
       if(seq > 1 and crc32(concat('sit', seq)) mod 20 = 0, 'BLOQUEADO', 'ATIVO')
from seq_1_to_10000000 where seq <= @accounts;

-- Each account linked to one to five of its office's companies: office o serves the companies
-- (o * 37 + j * 211) mod companies + 1, which reaches every company as o runs over the offices.
insert ignore into quelbor.VINCULO (id_contador, CNP_EMPRESA)
select a.seq, company.cnpj
from seq_1_to_10000000 a
join seq_0_to_4 j on j.seq <= crc32(concat('links', a.seq)) mod 5
join company on company.c = (((a.seq + 9) div 10) * 37 + j.seq * 211) mod @companies + 1
where a.seq <= @accounts;
insert ignore into quelbor.VINCULO (id_contador, CNP_EMPRESA)
select 1, cnpj from company where c = 1;

insert into quelbor.LOG_CONTADOR (USUARIO, ESCRITORIO, IP, MAQUINA, IP_EXTERNO, CPF, CNPJ, DATA_HORA)
select pc.LOGIN, pc.ESCRITORIO, concat('192.168.', l.seq mod 256, '.', l.seq div 256 mod 256),
       concat('ESTACAO-', pc.id_codigo), concat('200.100.', l.seq mod 250, '.', l.seq div 250 mod 250), pc.CPF,
       pc.CNPJ, timestamp(@first_day) + interval (l.seq * 366 * 86400 div @logins) second
from seq_1_to_100000000 l
join quelbor.PORTAL_CONTADOR pc on pc.id_codigo = 1 + crc32(concat('log', l.seq)) mod @accounts
where l.seq <= @logins
order by l.seq;

-- The secondary keys again, each table's in one pass over it (the statements listed first: a cursor over a
-- grouping loses its temporary table to the first ALTER).
create or replace table key_rebuild as
select concat('alter table quelbor.`', table_name, '` ',
              group_concat(concat('add ', if(non_unique, '', 'unique '), 'key `', index_name, '` (', columns_text,
                                  ')') separator ', ')) as statement_text
from secondary_key group by table_name;
delimiter //
for k in (select statement_text from key_rebuild) do
    execute immediate k.statement_text;
end for //
delimiter ;

analyze table quelbor.PORTAL_CONTADOR, quelbor.CADASTRO, quelbor.VINCULO, quelbor.DETALHE_NOTA,
    quelbor.LOG_CONTADOR;
