#!/usr/bin/env python3
"""Demo data for the portal database.

Writes SQL (UTF-8) to standard output that empties the five portal tables and fills them with a small,
believable office: five client companies, four accountant accounts and a few thousand electronic invoices
with their XML. Meant to be piped into the client against a database already created from db/schema.sql:

    python3 db/demo_data.py | mariadb --default-character-set=utf8mb4 ... quelbor

The retail companies also write some consumer notes (NFC-e, model 65, with their QR code text); the wholesale
ones bill some sales in instalments and ship them by carrier. Notes issued from 2026 on carry the tax reform's
groups (IBS and CBS per item, at the test year's rates, and their totals).

With --certificates and --signer the notes carry real signatures, as an emitter's software makes them: the
generator makes a demo certificate authority and one e-CNPJ-like certificate per company with the openssl
command in the folder given (the keys live there only, never in the repository), and the signer program of the
build (quelbor_demo_signer) signs each note with its company's key; the protocol's digVal is then the
signature's DigestValue. A few notes of each company are tampered with after signing, each in its own way (an
item changed, the stored value changed, another note's protocol, another digVal, another company's
certificate), so the program's authenticity check has something to find.

The output depends only on --seed, --notes and --today, so the same reference day gives the same bytes (the
signatures aside: each run makes new keys).
The companies and the accounts are fixed (they do not depend on the seed): demos and manual tests can count
on them. With --check nothing is written; every generated row is validated instead (check digits, column
widths, Latin-1 texts, XML) and the exit status is non-zero on any fault.

Standard library only: it runs on a bare Debian python3.
"""

import argparse
import base64
import datetime
import hashlib
import os
import random
import re
import subprocess
import sys
import unicodedata
import xml.etree.ElementTree as ElementTree
from decimal import ROUND_CEILING, ROUND_HALF_UP, Decimal
from xml.sax.saxutils import escape as xml_escape

DEFAULT_SEED = 1972
DEFAULT_NOTES = 3000
MONTHS_BACK = 3
CANCELLED_SHARE = 0.10
NO_RECEIPT_SHARE = 0.05
NO_XML_SHARE = 0.02

# A few numbers never reach the portal (notes that were never sent, say), so the program's numbering check
# has gaps to find: per company (the base of its CNPJ), the share of its notes issued before each gap and
# how many numbers the gap takes. A gap needs notes on both sides to be seen at all.
NUMBERING_GAPS = {
    "075265570001": ((0.30, 3), (0.75, 1)),  # Padaria São José: 3 numbers, later 1 more
    "308915460001": ((0.50, 2),),  # Açougue Irmãos Araújo: 2 numbers
}

# The client sends each statement in one packet: keep them well under the usual 16 MB limit whatever the
# size of the documents.
BATCH_ROWS = 200
BATCH_BYTES = 4 * 1024 * 1024

# Of the notes of a company that sells over the counter (one with an NFC-e series), the share issued as NFC-e,
# and of those the share that names the consumer (by CPF only).
NFCE_SHARE = 0.15
NFCE_NAMED_SHARE = 0.4
# Of the wholesale notes (sold to a business by a company that ships), the share billed in instalments and the
# share shipped by a carrier.
INSTALMENT_SHARE = 0.5
CARRIER_SHARE = 0.6

# The tax reform's test year: from this day on every note states IBS and CBS per item, at these rates
# (percent), without adding them to the note's value.
REFORM_START = datetime.date(2026, 1, 1)
CBS_RATE = Decimal("0.90")
IBS_STATE_RATE = Decimal("0.10")
IBS_CITY_RATE = Decimal("0.00")

NFE_NAMESPACE = "http://www.portalfiscal.inf.br/nfe"
BRAZIL_TZ = "-03:00"  # every state used here keeps Brasília time, without daylight saving since 2019

# Column widths of db/schema.sql, in characters; --check holds every row to them.
WIDTHS = {
    "PORTAL_CONTADOR": {"LOGIN": 20, "SENHA": 20, "NOME_CONTADOR": 45, "ESCRITORIO": 60, "CPF": 14,
                        "CNPJ": 18, "SITUACAO": 10},
    "CADASTRO": {"CNPJ_CPF": 20, "NOME_CLIENTE": 50, "FONE": 15, "INSCR_ESTADUAL": 20, "ENDERECO": 60,
                 "NUMERO": 10, "BAIRRO": 40, "CIDADE": 40, "UF": 2, "CEP": 9},
    "VINCULO": {"CNP_EMPRESA": 20},
    "DETALHE_NOTA": {"CNPJ": 20, "CHAVE": 55, "VALOR": 15, "TIPO": 20, "HORA": 8, "PROTOCOLO": 20,
                     "NUMERO": 10, "RECIBO": 25},
}
# The program's login edits are limited below the column widths.
LOGIN_MAX = 15
PASSWORD_MAX = 10

UF_CODES = {"SP": "35", "MG": "31", "BA": "29", "SC": "42", "GO": "52"}

# Where a consumer reads an NFC-e's QR code and looks its key up, per state of the retail companies.
NFCE_URLS = {
    "SP": ("https://www.nfce.fazenda.sp.gov.br/qrcode", "https://www.nfce.fazenda.sp.gov.br/consulta"),
    "BA": ("http://nfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx",
           "http://nfe.sefaz.ba.gov.br/servicos/nfce"),
    "SC": ("https://sat.sef.sc.gov.br/nfce/consulta", "https://sat.sef.sc.gov.br/nfce/consulta"),
}

# (name, IBGE municipality code, first and last five-digit CEP prefix) per state.
CITIES = {
    "SP": [("São Paulo", "3550308", 1000, 5999), ("Campinas", "3509502", 13010, 13099),
           ("Guarulhos", "3518800", 7010, 7299), ("Santo André", "3547809", 9010, 9299),
           ("São Bernardo do Campo", "3548708", 9600, 9899)],
    "MG": [("Conceição do Mato Dentro", "3117504", 35860, 35860), ("Belo Horizonte", "3106200", 30110, 31999),
           ("Itabira", "3131703", 35900, 35909), ("Sete Lagoas", "3167202", 35700, 35729)],
    "BA": [("Feira de Santana", "2910800", 44001, 44099), ("Salvador", "2927408", 40010, 41999),
           ("Alagoinhas", "2900702", 48000, 48099)],
    "SC": [("Florianópolis", "4205407", 88010, 88099), ("São José", "4216602", 88101, 88124),
           ("Palhoça", "4211900", 88130, 88139)],
    "GO": [("Goiânia", "5208707", 74000, 74899), ("Anápolis", "5201108", 75000, 75149),
           ("Aparecida de Goiânia", "5201405", 74900, 74999)],
}

STREETS = ["Rua das Acácias", "Avenida Brasil", "Rua São Benedito", "Rua Tiradentes", "Travessa da Saudade",
           "Rua Marechal Deodoro", "Avenida Getúlio Vargas", "Rua Padre Anchieta", "Rua Sete de Setembro",
           "Alameda dos Ipês", "Rua Conceição", "Rua Barão do Rio Branco", "Rua Dom Pedro II",
           "Avenida Independência", "Rua José de Alencar"]
DISTRICTS = ["Centro", "Vila Nova", "Jardim América", "São Cristóvão", "Bela Vista", "Santa Efigênia",
             "Boa Vista", "Jardim Paulistano", "Vila Operária", "Santo Antônio", "Nossa Senhora da Glória"]
FIRST_NAMES = ["José", "João", "Antônio", "Francisco", "Luís", "Sebastião", "Márcio", "Cláudio", "André",
               "Fábio", "Maria", "Ana", "Francisca", "Antônia", "Adriana", "Márcia", "Luíza", "Cecília",
               "Conceição", "Lúcia", "Patrícia", "Vitória", "Letícia", "Bárbara", "Débora"]
SURNAMES = ["Silva", "Santos", "Oliveira", "Souza", "Araújo", "Gonçalves", "Conceição", "Assunção",
            "Magalhães", "Brandão", "Falcão", "Simões", "Guimarães", "Estêvão", "Romão", "Nóbrega",
            "Sampaio", "Peixoto", "Aragão", "Calixto"]
BUSINESS_NAMES = ["Mercadinho Boa Vista Ltda", "Lanchonete Sabor da Terra", "Oficina Mecânica São Jorge",
                  "Oliveira & Filhos Materiais de Construção Ltda", "Restaurante Tempero Mineiro",
                  "Supermercado Estrela D'Oeste Ltda", "Auto Peças Irmãos Simões", "Hotel Pousada das Águas",
                  "Churrascaria Gaúcha Ltda", "Empório Nossa Senhora Aparecida", "Lava-Rápido Três Corações",
                  "Mercearia Santa Luzia ME", "Posto de Combustíveis Ipiranga do Vale", "Clínica São Lucas",
                  "Atacadão Cerrado Ltda", "Padaria Pão de Açúcar", "Cantina Dona Benta",
                  "Transportadora Rápido Goiano Ltda"]

# Carriers that ship the wholesale notes: (CNPJ base, name, state registration, street, city, UF).
CARRIERS = [
    ("451278930001", "Rodoviário Cerrado Transportes Ltda", "10.654.321-7",
     "Rua 15, 480 - Setor Norte Ferroviário", "Goiânia", "GO"),
    ("319864250001", "Expresso São Cristóvão Cargas Ltda", "062.918.447/0035", "Avenida Amazonas, 7102",
     "Belo Horizonte", "MG"),
    ("098357160001", "Transportes Irmãos Guimarães ME", "10.337.215-0", "Rodovia BR-153, km 4",
     "Anápolis", "GO"),
]
# Packages of the wholesale goods: the kind written on the note and the kilograms of packing per package.
PACKAGES = [("CAIXA", Decimal("0.350")), ("FARDO", Decimal("0.120")), ("VOLUME", Decimal("0.500"))]
# Payment kinds of an NFC-e (tPag): cash, credit card, debit card, PIX.
NFCE_PAYMENTS = ["01", "03", "04", "17"]

# What each company sells: (code, description, NCM, unit, lowest and highest unit price in cents,
# lowest and highest quantity, quantity decimals).
CATALOGUE = {
    "padaria": [
        ("PAO001", "Pão francês", "19059090", "KG", 1490, 1890, 1, 6, 3),
        ("BOL010", "Bolo de fubá com goiabada", "19059090", "UN", 2200, 3500, 1, 4, 0),
        ("SAL020", "Salgado assado (coxinha de frango)", "19059090", "UN", 650, 900, 10, 120, 0),
        ("DOC030", "Sonho de creme", "19059090", "UN", 550, 800, 6, 60, 0),
        ("LEI040", "Leite integral 1 L", "04012010", "UN", 499, 649, 1, 24, 0),
        ("CAF050", "Café torrado e moído 500 g", "09012100", "UN", 1690, 2490, 1, 12, 0),
        ("TOR060", "Torta de frango com catupiry", "19059090", "UN", 5900, 8900, 1, 3, 0),
    ],
    "pecas": [
        ("FRE100", "Pastilha de freio dianteira", "87083090", "JG", 8900, 21900, 1, 4, 0),
        ("FIL110", "Filtro de óleo do motor", "84212300", "UN", 2400, 5900, 1, 10, 0),
        ("COR120", "Correia dentada", "40103100", "UN", 6900, 18900, 1, 3, 0),
        ("AMO130", "Amortecedor traseiro", "87088000", "UN", 21000, 48000, 1, 4, 0),
        ("VEL140", "Vela de ignição", "85111000", "UN", 1800, 4500, 4, 16, 0),
        ("OLE150", "Óleo lubrificante 5W30 1 L", "27101932", "UN", 3200, 5800, 1, 20, 0),
        ("LAM160", "Lâmpada de farol H4", "85392190", "UN", 1900, 7900, 1, 6, 0),
    ],
    "acougue": [
        ("BOV200", "Picanha bovina", "02013000", "KG", 6990, 9990, 1, 8, 3),
        ("BOV210", "Alcatra bovina", "02013000", "KG", 3990, 5490, 1, 10, 3),
        ("BOV220", "Acém moído", "02013000", "KG", 2490, 3290, 1, 10, 3),
        ("SUI230", "Linguiça toscana", "16010000", "KG", 1990, 2890, 1, 12, 3),
        ("AVE240", "Coxa e sobrecoxa de frango", "02071400", "KG", 1290, 1790, 1, 15, 3),
        ("SUI250", "Costela suína", "02032900", "KG", 2290, 2990, 1, 10, 3),
        ("CAR260", "Carvão vegetal 5 kg", "44029000", "UN", 2490, 3290, 1, 6, 0),
    ],
    "farmacia": [
        ("MED300", "Dipirona sódica 500 mg 10 comprimidos", "30049099", "CX", 590, 1290, 1, 5, 0),
        ("MED310", "Paracetamol 750 mg 20 comprimidos", "30049099", "CX", 890, 1890, 1, 4, 0),
        ("HIG320", "Protetor solar FPS 50 200 mL", "33049910", "UN", 4990, 8990, 1, 3, 0),
        ("HIG330", "Creme dental com flúor 90 g", "33061000", "UN", 390, 890, 1, 6, 0),
        ("MED340", "Soro fisiológico 0,9% 500 mL", "30049099", "FR", 690, 1190, 1, 6, 0),
        ("VIT350", "Vitamina C efervescente 10 comprimidos", "21069030", "TB", 1290, 2490, 1, 4, 0),
        ("ORT360", "Termômetro clínico digital", "90251190", "UN", 1990, 4990, 1, 2, 0),
    ],
    "distribuidora": [
        ("ALI400", "Arroz tipo 1 5 kg fardo c/ 6", "10063021", "FD", 13900, 17900, 5, 120, 0),
        ("ALI410", "Feijão carioca 1 kg fardo c/ 10", "07133319", "FD", 6900, 9900, 5, 100, 0),
        ("ALI420", "Açúcar cristal 1 kg fardo c/ 10", "17019900", "FD", 3900, 5400, 5, 150, 0),
        ("ALI430", "Óleo de soja 900 mL caixa c/ 20", "15079011", "CX", 11900, 15900, 2, 80, 0),
        ("ALI440", "Café torrado e moído 500 g caixa c/ 20", "09012100", "CX", 29900, 39900, 1, 40, 0),
        ("LIM450", "Detergente líquido 500 mL caixa c/ 24", "34022000", "CX", 3900, 5900, 2, 60, 0),
        ("ALI460", "Macarrão espaguete 500 g fardo c/ 20", "19021900", "FD", 6400, 8900, 2, 70, 0),
        ("BEB470", "Refrigerante guaraná 2 L fardo c/ 6", "22021000", "FD", 3300, 4500, 5, 200, 0),
    ],
}

# The office's client companies. "base" is the CNPJ's first twelve digits; the check digits are computed.
# "weight" shares the notes out; "padded" companies number their notes with leading zeros. A company with an
# "nfce_serie" sells over the counter too, numbering its NFC-e in that series from "nfce_first_number".
COMPANIES = [
    dict(base="075265570001", name="Padaria São José Ltda", trade="Padaria São José", phone="(11) 3456-7890",
         ie="110.042.490.114", street="Rua da Mooca", number="1250", district="Mooca", uf="SP",
         cep="03104-002", kind="padaria", crt=1, serie=1, first_number=4120, padded=False, weight=30,
         nfce_serie=2, nfce_first_number=18230),
    dict(base="213478920001", name="Comércio de Peças Conceição ME", trade="Peças Conceição",
         phone="(31) 3868-1542", ie="062.307.904/0081", street="Avenida Juscelino Kubitschek", number="455",
         district="Centro", uf="MG", cep="35860-000", kind="pecas", crt=1, serie=1, first_number=2017,
         padded=True, weight=20),
    dict(base="308915460001", name="Açougue Irmãos Araújo", trade="Açougue Araújo", phone="(75) 3221-4870",
         ie="45.879.136", street="Rua Sant'Ana", number="87-A", district="Kalilândia", uf="BA",
         cep="44001-232", kind="acougue", crt=1, serie=1, first_number=96, padded=True, weight=15,
         nfce_serie=1, nfce_first_number=5120),
    dict(base="146620830001", name="Farmácia Bem-Estar", trade="Farmácia Bem-Estar", phone="(48) 3224-9031",
         ie="255.123.456", street="Rua Felipe Schmidt", number="312", district="Centro", uf="SC",
         cep="88010-001", kind="farmacia", crt=1, serie=1, first_number=15388, padded=False, weight=20,
         nfce_serie=3, nfce_first_number=70411),
    dict(base="027419950001", name="Distribuidora Ipê Amarelo S/A", trade="Ipê Amarelo Distribuidora",
         phone="(62) 3095-7700", ie="10.987.654-3", street="Avenida Anhanguera", number="12800",
         district="Setor Campinas", uf="GO", cep="74535-010", kind="distribuidora", crt=3, serie=2,
         first_number=120455, padded=False, weight=15),
]

# Accounts: (id, LOGIN, SENHA, NOME_CONTADOR, ESCRITORIO, CPF base, office CNPJ base, SITUACAO, companies).
# Only the exact upper-case "ATIVO" lets an account in; the blocked and the lower-case ones are linked to a
# company on purpose, so that their refusal cannot be mistaken for a missing link.
ACCOUNTS = [
    (1, "DEMO", "DEMO123", "Maria da Conceição", "Escritório Contábil São José", "529982247",
     "184736520001", "ATIVO", [0, 1, 2, 3]),
    (2, "BLOQUEADO", "DEMO123", "João Batista Gonçalves", "Gonçalves & Associados Contabilidade",
     "391625874", "093518240001", "BLOQUEADO", [0]),
    (3, "ATIVOMINUSC", "DEMO123", "Ana Lúcia Ribeiro", "Ribeiro Assessoria Contábil", "718204563",
     "254180970001", "Ativo", [0]),
    (4, "OUTRO", "DEMO123", "Antônio Carlos Peixoto", "Peixoto Contadores Associados", "604318927",
     "331907460001", "ATIVO", [4]),
]


# ---------------------------------------------------------------------------------------------------------
# Check digits

def mod11_digit(digits, max_weight=9):
    """Modulo-11 check digit of a digit string: weights 2..max_weight from the right, cycling; a remainder
    of 0 or 1 gives 0, any other r gives 11 - r. CNPJ and NF-e keys cycle at 9; CPF never cycles."""
    total = 0
    weight = 2
    for digit in reversed(digits):
        total += int(digit) * weight
        weight = 2 if weight == max_weight else weight + 1
    remainder = total % 11
    return 0 if remainder < 2 else 11 - remainder


def cnpj_digits(base12):
    first = mod11_digit(base12)
    return base12 + str(first) + str(mod11_digit(base12 + str(first)))


def cpf_digits(base9):
    first = mod11_digit(base9, max_weight=99)
    return base9 + str(first) + str(mod11_digit(base9 + str(first), max_weight=99))


def format_cnpj(digits):
    return f"{digits[0:2]}.{digits[2:5]}.{digits[5:8]}/{digits[8:12]}-{digits[12:14]}"


def format_cpf(digits):
    return f"{digits[0:3]}.{digits[3:6]}.{digits[6:9]}-{digits[9:11]}"


def only_digits(text):
    return "".join(c for c in text if c.isdigit())


def valid_cnpj(text):
    """True for a CNPJ formatted 99.999.999/9999-99 whose two check digits are right."""
    if len(text) != 18 or text[2] != "." or text[6] != "." or text[10] != "/" or text[15] != "-":
        return False
    digits = only_digits(text)
    # A row of equal digits passes the arithmetic but is no registration.
    return len(digits) == 14 and len(set(digits)) > 1 and cnpj_digits(digits[:12]) == digits


def valid_cpf(text):
    """True for a CPF formatted 999.999.999-99 whose two check digits are right."""
    if len(text) != 14 or text[3] != "." or text[7] != "." or text[11] != "-":
        return False
    digits = only_digits(text)
    return len(digits) == 11 and len(set(digits)) > 1 and cpf_digits(digits[:9]) == digits


def access_key(uf_code, year, month, cnpj14, serie, number, emission_code, model=55):
    """The 44-digit access key (NF-e model 55 or NFC-e model 65, normal emission) with its check digit."""
    key43 = f"{uf_code}{year % 100:02d}{month:02d}{cnpj14}{model}{serie:03d}{number:09d}1{emission_code}"
    return key43 + str(mod11_digit(key43))


def valid_access_key(key):
    """True for 44 ASCII digits, model 55 or 65, whose last digit is the modulo-11 check digit of the
    others."""
    return (len(key) == 44 and key.isascii() and key.isdigit() and key[20:22] in ("55", "65")
            and 1 <= int(key[4:6]) <= 12 and mod11_digit(key[:43]) == int(key[43]))


# ---------------------------------------------------------------------------------------------------------
# Generation

def months_before(day, months):
    month_index = day.year * 12 + day.month - 1 - months
    year, month = divmod(month_index, 12)
    month += 1
    following = datetime.date(year + month // 12, month % 12 + 1, 1)
    last_day = (following - datetime.timedelta(days=1)).day
    return datetime.date(year, month, min(day.day, last_day))


def money(cents):
    return Decimal(cents) / 100


def comma_value(amount):
    """VALOR as the portal stores it: decimal comma, no thousands separator."""
    return f"{amount:.2f}".replace(".", ",")


def random_digits(rng, count):
    return "".join(rng.choice("0123456789") for _ in range(count))


def build_companies():
    companies = []
    for entry in COMPANIES:
        company = dict(entry)
        company["cnpj14"] = cnpj_digits(entry["base"])
        company["cnpj"] = format_cnpj(company["cnpj14"])
        company["city"], company["city_code"] = CITIES[entry["uf"]][0][:2]
        companies.append(company)
    return companies


def build_accounts():
    accounts = []
    for ident, login, password, name, office, cpf_base, cnpj_base, state, links in ACCOUNTS:
        accounts.append(dict(id=ident, login=login, password=password, name=name, office=office,
                             cpf=format_cpf(cpf_digits(cpf_base)), cnpj=format_cnpj(cnpj_digits(cnpj_base)),
                             state=state, links=links))
    return accounts


def random_address(rng, uf):
    city, city_code, cep_low, cep_high = rng.choice(CITIES[uf])
    return dict(street=rng.choice(STREETS), number=str(rng.randint(10, 3999)), district=rng.choice(DISTRICTS),
                city=city, city_code=city_code, uf=uf,
                cep=f"{rng.randint(cep_low, cep_high):05d}-{rng.randint(0, 999):03d}")


def build_buyers(rng):
    """Consumers (CPF) and businesses (CNPJ, state registration) of every state, to be the notes' buyers."""
    consumers = {uf: [] for uf in CITIES}
    businesses = {uf: [] for uf in CITIES}
    names = list(BUSINESS_NAMES)
    rng.shuffle(names)
    for index, uf in enumerate(sorted(CITIES)):
        for _ in range(8):
            base = random_digits(rng, 9)
            while len(set(base)) == 1:  # such a CPF passes the arithmetic but is refused everywhere
                base = random_digits(rng, 9)
            name = f"{rng.choice(FIRST_NAMES)} {rng.choice(SURNAMES)} {rng.choice(SURNAMES)}"
            consumers[uf].append(dict(cpf=cpf_digits(base), name=name, **random_address(rng, uf)))
        for offset in range(4):
            base = random_digits(rng, 8) + "0001"
            name = names[(index * 4 + offset) % len(names)]
            businesses[uf].append(dict(cnpj=cnpj_digits(base), name=name, ie=random_digits(rng, 9),
                                       **random_address(rng, uf)))
    return consumers, businesses


def choose_buyer(rng, company, consumers, businesses):
    uf = company["uf"]
    if company["kind"] == "distribuidora":
        if rng.random() < 0.25:
            uf = rng.choice([other for other in sorted(CITIES) if other != uf])
        return rng.choice(businesses[uf])
    consumer_share = {"padaria": 0.7, "acougue": 0.7, "farmacia": 0.85, "pecas": 0.5}[company["kind"]]
    if rng.random() < consumer_share:
        return rng.choice(consumers[uf])
    return rng.choice(businesses[uf])


def build_items(rng, company):
    catalogue = CATALOGUE[company["kind"]]
    count = rng.randint(1, 8 if company["kind"] == "distribuidora" else 4)
    items = []
    for code, description, ncm, unit, low, high, qty_low, qty_high, decimals in rng.sample(catalogue, count):
        price = money(rng.randint(low, high))
        if decimals:
            quantity = Decimal(rng.randint(qty_low * 1000, qty_high * 1000)) / 1000
        else:
            quantity = Decimal(rng.randint(qty_low, qty_high))
        total = (price * quantity).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)
        items.append(dict(code=code, description=description, ncm=ncm, unit=unit, quantity=quantity,
                          price=price, total=total))
    return items


def build_carriers():
    return [dict(cnpj=cnpj_digits(base), name=name, ie=ie, address=address, city=city, uf=uf)
            for base, name, ie, address, city, uf in CARRIERS]


def wholesale(note):
    """A business buying from a company that ships its goods: the notes that go by carrier or in
    instalments."""
    return (note["model"] == 55 and note["buyer"] is not None and "cnpj" in note["buyer"]
            and note["company"]["kind"] in ("distribuidora", "pecas"))


def build_volumes(rng, note):
    count = rng.randint(1, 2)
    volumes = []
    for index in range(count):
        package, packing = rng.choice(PACKAGES)
        quantity = rng.randint(1, 40)
        net = Decimal(rng.randint(500, 25000)) / 1000 * quantity
        volumes.append(dict(quantity=quantity, kind=package, brand=note["company"]["trade"],
                            numbering=f"{index + 1}/{count}", net=net, gross=net + packing * quantity))
    return volumes


def build_instalments(rng, note):
    """Two or three instalments 30 days apart; the cents that do not divide go to the first."""
    count = rng.randint(2, 3)
    cents = int(note["total"] * 100)
    amounts = [cents // count] * count
    amounts[0] += cents - sum(amounts)
    return [dict(number=f"{index + 1:03d}", due=note["day"] + datetime.timedelta(days=30 * (index + 1)),
                 value=money(amount)) for index, amount in enumerate(amounts)]


def mercosul_plate(rng):
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    return ("".join(rng.choice(letters) for _ in range(3)) + random_digits(rng, 1) + rng.choice(letters)
            + random_digits(rng, 2))


def add_delivery_and_payment(rng, note, carriers):
    """How the goods leave and how they are paid: an NFC-e's payment (cash gets change back) and QR code
    hash; a wholesale note's carrier, vehicle, volumes and instalments, each on some of them."""
    note.update(carrier=None, vehicle=None, volumes=[], instalments=[], nfce_payment=None, qr_hash=None)
    if note["model"] == 65:
        kind = rng.choice(NFCE_PAYMENTS)
        paid = note["total"]
        if kind == "01":
            paid = (note["total"] / 10).to_integral_value(rounding=ROUND_CEILING) * 10
        note["nfce_payment"] = dict(kind=kind, paid=paid, change=paid - note["total"])
        note["qr_hash"] = f"{rng.getrandbits(160):040X}"
        return
    if not wholesale(note):
        return
    if rng.random() < CARRIER_SHARE:
        local = [carrier for carrier in carriers if carrier["uf"] == note["company"]["uf"]]
        note["carrier"] = rng.choice(local or carriers)
        # The layout takes the vehicle only for a delivery inside the state.
        if note["buyer"]["uf"] == note["company"]["uf"]:
            note["vehicle"] = dict(plate=mercosul_plate(rng), uf=note["carrier"]["uf"],
                                   rntc=random_digits(rng, 8))
        note["volumes"] = build_volumes(rng, note)
    if rng.random() < INSTALMENT_SHARE:
        note["instalments"] = build_instalments(rng, note)


def spread_days(rng, first, last, count):
    """Emission days between first and last inclusive; fewer notes on Saturdays and fewer still on Sundays."""
    days = [first + datetime.timedelta(days=offset) for offset in range((last - first).days + 1)]
    weights = [{5: 0.6, 6: 0.25}.get(day.weekday(), 1.0) for day in days]
    return rng.choices(days, weights=weights, k=count)


def unique_digits(rng, prefix, count, taken):
    while True:
        value = prefix + random_digits(rng, count)
        if value not in taken:
            taken.add(value)
            return value


def numbering_gaps(company, note_count):
    """{position of the note right after the gap: numbers skipped before it} for a company with that many
    notes; a gap that would come before its first note or after its last is left out, as nothing shows it."""
    gaps = {}
    for share, size in NUMBERING_GAPS.get(company["base"], ()):
        position = int(note_count * share)
        if 0 < position < note_count:
            gaps[position] = gaps.get(position, 0) + size
    return gaps


def build_notes(rng, companies, count, today):
    consumers, businesses = build_buyers(rng)
    first_day = months_before(today, MONTHS_BACK)
    owners = rng.choices(range(len(companies)), weights=[c["weight"] for c in companies], k=count)
    days = spread_days(rng, first_day, today, count)
    notes = []
    for owner, day in zip(owners, days):
        seconds = rng.randint(6 * 3600, 21 * 3600 + 59 * 60 + 59)
        company = companies[owner]
        model = 65 if "nfce_serie" in company and rng.random() < NFCE_SHARE else 55
        notes.append(dict(company=company, day=day, model=model,
                          time=datetime.time(seconds // 3600, seconds // 60 % 60, seconds % 60)))

    # Each company numbers its notes in the order it issued them, one sequence per model; its NF-e skip the
    # numbers of its gaps, its NFC-e have none.
    for company in companies:
        for model in (55, 65):
            own = sorted((n for n in notes if n["company"] is company and n["model"] == model),
                         key=lambda n: (n["day"], n["time"]))
            if model == 55:
                skipped, number = numbering_gaps(company, len(own)), company["first_number"]
            else:
                skipped, number = {}, company.get("nfce_first_number", 1)
            for offset, note in enumerate(own):
                number += skipped.get(offset, 0)
                note["number"] = number
                number += 1
    notes.sort(key=lambda n: (n["day"], n["time"], n["company"]["cnpj"]))
    carriers = build_carriers()

    protocols, receipts = set(), set()
    for ident, note in enumerate(notes, start=1):
        company = note["company"]
        uf_code = UF_CODES[company["uf"]]
        note["id"] = ident
        note["numero"] = f"{note['number']:06d}" if company["padded"] else str(note["number"])
        emission_code = random_digits(rng, 8)
        while emission_code == f"{note['number']:08d}"[-8:]:  # the rules forbid cNF equal to nNF
            emission_code = random_digits(rng, 8)
        note["emission_code"] = emission_code
        note["serie"] = company["serie"] if note["model"] == 55 else company["nfce_serie"]
        note["key"] = access_key(uf_code, note["day"].year, note["day"].month, company["cnpj14"],
                                 note["serie"], note["number"], emission_code, note["model"])
        if note["model"] == 65:
            named = rng.random() < NFCE_NAMED_SHARE
            note["buyer"] = rng.choice(consumers[company["uf"]]) if named else None
        else:
            note["buyer"] = choose_buyer(rng, company, consumers, businesses)
        note["items"] = build_items(rng, company)
        note["total"] = sum((item["total"] for item in note["items"]), Decimal("0.00"))
        add_delivery_and_payment(rng, note, carriers)
        note["valor"] = comma_value(note["total"])
        note["tipo"] = "CANCELADA" if rng.random() < CANCELLED_SHARE else "APROVADA"
        note["hora"] = note["time"].strftime("%H:%M:%S")
        note["protocol"] = unique_digits(rng, "1" + uf_code + note["day"].strftime("%y"), 10, protocols)
        note["receipt"] = ("-" if rng.random() < NO_RECEIPT_SHARE
                           else unique_digits(rng, uf_code + "1", 12, receipts))
        emitted = datetime.datetime.combine(note["day"], note["time"])
        note["received"] = emitted + datetime.timedelta(seconds=rng.randint(1, 9))
        note["digest"] = base64.b64encode(rng.getrandbits(160).to_bytes(20, "big")).decode("ascii")
        note["xml"] = None if rng.random() < NO_XML_SHARE else nfe_xml(note)
    return notes


# ---------------------------------------------------------------------------------------------------------
# NF-e document

def tag(name, value):
    return f"<{name}>{xml_escape(str(value))}</{name}>"


def timestamp(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%S") + BRAZIL_TZ


def item_xml(number, item, company, interstate, reform):
    cfop = "6102" if interstate else "5102"
    quantity = f"{item['quantity']:.4f}"
    price = f"{item['price']:.10f}"
    parts = [f'<det nItem="{number}"><prod>', tag("cProd", item["code"]), tag("cEAN", "SEM GTIN"),
             tag("xProd", item["description"]), tag("NCM", item["ncm"]), tag("CFOP", cfop),
             tag("uCom", item["unit"]), tag("qCom", quantity), tag("vUnCom", price),
             tag("vProd", f"{item['total']:.2f}"), tag("cEANTrib", "SEM GTIN"), tag("uTrib", item["unit"]),
             tag("qTrib", quantity), tag("vUnTrib", price), tag("indTot", 1), "</prod><imposto>"]
    if company["crt"] == 1:
        parts.append("<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>")
        parts.append("<PIS><PISOutr><CST>99</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS>"
                     "</PISOutr></PIS><COFINS><COFINSOutr><CST>99</CST><vBC>0.00</vBC><pCOFINS>0.0000"
                     "</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSOutr></COFINS>")
    else:
        rate, tax = item_icms(item, interstate)
        parts += ["<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC>",
                  tag("vBC", f"{item['total']:.2f}"), tag("pICMS", f"{rate:.2f}"), tag("vICMS", f"{tax:.2f}"),
                  "</ICMS00></ICMS>"]
        parts.append("<PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT>"
                     "</COFINS>")
    if reform:
        state, city, cbs = item_reform(item)
        parts += ["<IBSCBS>", tag("CST", "000"), tag("cClassTrib", "000001"), "<gIBSCBS>",
                  tag("vBC", f"{item['total']:.2f}"),
                  "<gIBSUF>", tag("pIBSUF", f"{IBS_STATE_RATE:.4f}"), tag("vIBSUF", f"{state:.2f}"),
                  "</gIBSUF><gIBSMun>", tag("pIBSMun", f"{IBS_CITY_RATE:.4f}"), tag("vIBSMun", f"{city:.2f}"),
                  "</gIBSMun>",
                  tag("vIBS", f"{state + city:.2f}"),
                  "<gCBS>", tag("pCBS", f"{CBS_RATE:.4f}"), tag("vCBS", f"{cbs:.2f}"), "</gCBS>",
                  "</gIBSCBS></IBSCBS>"]
    parts.append("</imposto></det>")
    return "".join(parts)


def item_icms(item, interstate):
    rate = Decimal(12) if interstate else Decimal(17)
    return rate, (item["total"] * rate / 100).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)


def item_reform(item):
    """IBS of the state, IBS of the municipality and CBS of an item, each rounded on its own."""
    return tuple((item["total"] * rate / 100).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)
                 for rate in (IBS_STATE_RATE, IBS_CITY_RATE, CBS_RATE))


def address_xml(element, address, phone=None):
    parts = [f"<{element}>", tag("xLgr", address["street"]), tag("nro", address["number"]),
             tag("xBairro", address["district"]), tag("cMun", address["city_code"]),
             tag("xMun", address["city"]), tag("UF", address["uf"]), tag("CEP", only_digits(address["cep"])),
             tag("cPais", 1058), tag("xPais", "Brasil")]
    if phone:
        parts.append(tag("fone", only_digits(phone)))
    parts.append(f"</{element}>")
    return "".join(parts)


def is_reform_note(note):
    return note["day"] >= REFORM_START


def dest_xml(note):
    buyer = note["buyer"]
    if buyer is None:
        return []
    if note["model"] == 65:  # a consumer named on an NFC-e: the CPF and the name, no address
        return ["<dest>", tag("CPF", buyer["cpf"]), tag("xNome", buyer["name"]), tag("indIEDest", 9),
                "</dest>"]
    if "cpf" in buyer:
        return ["<dest>", tag("CPF", buyer["cpf"]), tag("xNome", buyer["name"]),
                address_xml("enderDest", buyer), tag("indIEDest", 9), "</dest>"]
    return ["<dest>", tag("CNPJ", buyer["cnpj"]), tag("xNome", buyer["name"]),
            address_xml("enderDest", buyer), tag("indIEDest", 1), tag("IE", buyer["ie"]), "</dest>"]


def reform_totals_xml(note):
    """ISTot and IBSCBSTot: the sums of the items' values; nothing is deferred, returned or presumed."""
    state = city = cbs = Decimal("0.00")
    for item in note["items"]:
        item_state, item_city, item_cbs = item_reform(item)
        state, city, cbs = state + item_state, city + item_city, cbs + item_cbs
    zero = "0.00"
    return ["<ISTot>", tag("vIS", zero), "</ISTot><IBSCBSTot>", tag("vBCIBSCBS", f"{note['total']:.2f}"),
            "<gIBS><gIBSUF>", tag("vDif", zero), tag("vDevTrib", zero), tag("vIBSUF", f"{state:.2f}"),
            "</gIBSUF><gIBSMun>", tag("vDif", zero), tag("vDevTrib", zero), tag("vIBSMun", f"{city:.2f}"),
            "</gIBSMun>", tag("vIBS", f"{state + city:.2f}"), tag("vCredPres", zero),
            tag("vCredPresCondSus", zero), "</gIBS><gCBS>", tag("vDif", zero), tag("vDevTrib", zero),
            tag("vCBS", f"{cbs:.2f}"), tag("vCredPres", zero), tag("vCredPresCondSus", zero), "</gCBS>",
            "</IBSCBSTot>"]


def transport_xml(note):
    carrier = note["carrier"]
    if carrier is None:
        return ["<transp>", tag("modFrete", 9), "</transp>"]
    parts = ["<transp>", tag("modFrete", 0), "<transporta>", tag("CNPJ", carrier["cnpj"]),
             tag("xNome", carrier["name"]), tag("IE", only_digits(carrier["ie"])),
             tag("xEnder", carrier["address"]), tag("xMun", carrier["city"]), tag("UF", carrier["uf"]),
             "</transporta>"]
    vehicle = note["vehicle"]
    if vehicle is not None:
        parts += ["<veicTransp>", tag("placa", vehicle["plate"]), tag("UF", vehicle["uf"]),
                  tag("RNTC", vehicle["rntc"]), "</veicTransp>"]
    for volume in note["volumes"]:
        parts += ["<vol>", tag("qVol", volume["quantity"]), tag("esp", volume["kind"]),
                  tag("marca", volume["brand"]), tag("nVol", volume["numbering"]),
                  tag("pesoL", f"{volume['net']:.3f}"), tag("pesoB", f"{volume['gross']:.3f}"), "</vol>"]
    parts.append("</transp>")
    return parts


def billing_xml(note):
    if not note["instalments"]:
        return []
    total = f"{note['total']:.2f}"
    parts = ["<cobr><fat>", tag("nFat", note["numero"]), tag("vOrig", total), tag("vDesc", "0.00"),
             tag("vLiq", total), "</fat>"]
    for instalment in note["instalments"]:
        parts += ["<dup>", tag("nDup", instalment["number"]), tag("dVenc", instalment["due"].isoformat()),
                  tag("vDup", f"{instalment['value']:.2f}"), "</dup>"]
    parts.append("</cobr>")
    return parts


def payment_xml(note):
    total = f"{note['total']:.2f}"
    nfce = note["nfce_payment"]
    if nfce is not None:
        parts = ["<pag><detPag>", tag("indPag", 0), tag("tPag", nfce["kind"]),
                 tag("vPag", f"{nfce['paid']:.2f}")]
        if nfce["kind"] in ("03", "04"):  # a card paid through a terminal not tied to the till
            parts += ["<card>", tag("tpIntegra", 2), "</card>"]
        parts.append("</detPag>")
        if nfce["change"]:
            parts.append(tag("vTroco", f"{nfce['change']:.2f}"))
        return parts + ["</pag>"]
    if note["instalments"]:
        return ["<pag><detPag>", tag("indPag", 1), tag("tPag", "15"), tag("vPag", total), "</detPag></pag>"]
    consumer = note["buyer"] is not None and "cpf" in note["buyer"]
    return ["<pag><detPag>", tag("tPag", "01" if consumer else "15"), tag("vPag", total), "</detPag></pag>"]


def nfce_supplement_xml(note):
    """infNFeSupl: the QR code's text (the key, the version of the code, the environment, the token's id and
    a hash) and where the consumer looks the key up."""
    qr_url, lookup_url = NFCE_URLS[note["company"]["uf"]]
    qr_code = f"{qr_url}?p={note['key']}|2|1|1|{note['qr_hash']}"
    return ["<infNFeSupl>", tag("qrCode", qr_code), tag("urlChave", lookup_url), "</infNFeSupl>"]


def nfe_xml(note):
    """The authorised NF-e or NFC-e (nfeProc) of a note, as UTF-8 bytes."""
    company, buyer, key = note["company"], note["buyer"], note["key"]
    nfce = note["model"] == 65
    interstate = buyer is not None and buyer["uf"] != company["uf"]
    consumer = buyer is None or "cpf" in buyer
    emitted = datetime.datetime.combine(note["day"], note["time"])
    icms_base = Decimal("0.00")
    icms = Decimal("0.00")
    if company["crt"] != 1:
        for item in note["items"]:
            icms_base += item["total"]
            icms += item_icms(item, interstate)[1]
    total = f"{note['total']:.2f}"

    parts = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<nfeProc xmlns="{NFE_NAMESPACE}" versao="4.00"><NFe xmlns="{NFE_NAMESPACE}">',
             f'<infNFe Id="NFe{key}" versao="4.00"><ide>', tag("cUF", key[0:2]),
             tag("cNF", note["emission_code"]),
             tag("natOp", "Venda ao consumidor" if nfce else "Venda de mercadoria"),
             tag("mod", note["model"]), tag("serie", note["serie"]), tag("nNF", note["number"]),
             tag("dhEmi", timestamp(emitted))]
    if not nfce:  # an NFC-e leaves with the consumer: it has no separate moment of leaving
        parts.append(tag("dhSaiEnt", timestamp(emitted)))
    parts += [tag("tpNF", 1), tag("idDest", 2 if interstate else 1), tag("cMunFG", company["city_code"]),
              tag("tpImp", 4 if nfce else 1), tag("tpEmis", 1), tag("cDV", key[43]), tag("tpAmb", 1),
              tag("finNFe", 1), tag("indFinal", 1 if consumer else 0), tag("indPres", 1), tag("procEmi", 0),
              tag("verProc", "Emissor NF-e 4.01"), "</ide><emit>", tag("CNPJ", company["cnpj14"]),
              tag("xNome", company["name"]), tag("xFant", company["trade"]),
              address_xml("enderEmit", company, company["phone"]), tag("IE", only_digits(company["ie"])),
              tag("CRT", company["crt"]), "</emit>"]
    parts += dest_xml(note)
    reform = is_reform_note(note)
    parts += [item_xml(number, item, company, interstate, reform)
              for number, item in enumerate(note["items"], 1)]
    parts += ["<total><ICMSTot>", tag("vBC", f"{icms_base:.2f}"), tag("vICMS", f"{icms:.2f}")]
    parts += [tag(name, "0.00") for name in ("vICMSDeson", "vFCP", "vBCST", "vST", "vFCPST", "vFCPSTRet")]
    parts.append(tag("vProd", total))
    parts += [tag(name, "0.00") for name in ("vFrete", "vSeg", "vDesc", "vII", "vIPI", "vIPIDevol", "vPIS",
                                             "vCOFINS", "vOutro")]
    parts += [tag("vNF", total), "</ICMSTot>"]
    if reform:
        parts += reform_totals_xml(note)
    parts.append("</total>")
    parts += transport_xml(note) + billing_xml(note) + payment_xml(note)
    if company["crt"] == 1:
        parts.append("<infAdic>" + tag("infCpl", "Documento emitido por ME ou EPP optante pelo Simples "
                                                 "Nacional. Não gera direito a crédito fiscal de IPI.")
                     + "</infAdic>")
    parts.append("</infNFe>")
    if nfce:
        parts += nfce_supplement_xml(note)
    parts += ["</NFe>",
              f'<protNFe versao="4.00"><infProt>', tag("tpAmb", 1), tag("verAplic", "SVRS202401101010"),
              tag("chNFe", key), tag("dhRecbto", timestamp(note["received"])), tag("nProt", note["protocol"]),
              tag("digVal", note["digest"]), tag("cStat", 100), tag("xMotivo", "Autorizado o uso da NF-e"),
              "</infProt></protNFe></nfeProc>"]
    return "".join(parts).encode("utf-8")


# ---------------------------------------------------------------------------------------------------------
# Signatures

# How the signed notes are tampered with, in the order the chosen notes of each company get them; what the
# program's check must then say is in the comment.
TAMPERINGS = (
    "item",  # an item's description changed after signing: the DigestValue no longer matches infNFe
    "valor",  # the portal's VALOR differs from the note's total: the XML differs from the database
    "protocolo",  # another note's authorisation put in its place: the protocol is of another key
    "digval",  # the protocol's digVal is not the signature's digest: the authority approved other content
    "certificado",  # signed with another company's certificate: not the emitter's
)

# The authority's database and policy for `openssl ca`, the one openssl command of Debian 12 that takes fixed
# start and end dates (the certificates must be valid on the notes' days, months back).
AUTHORITY_CONFIG = """[ca]
default_ca = demo
[demo]
database = index.txt
serial = serial
new_certs_dir = emitidos
default_md = sha256
policy = any_name
unique_subject = no
copy_extensions = none
preserve = yes
[any_name]
commonName = supplied
organizationName = optional
organizationalUnitName = optional
countryName = optional
[authority]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
"""

# ICP-Brasil's e-CNPJ names its company in otherName 2.16.76.1.3.3 (after the responsible person's data in
# 2.16.76.1.3.4) and in the common name after a colon.
LEAF_EXTENSIONS = """[leaf]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature, nonRepudiation
subjectAltName = otherName:2.16.76.1.3.4;OCTETSTRING:01011980123456789010000000000000000000000000000000, \
otherName:2.16.76.1.3.3;OCTETSTRING:{cnpj}
"""


def openssl_moment(day):
    return day.strftime("%Y%m%d") + "000000Z"


def plain_upper(text):
    """The name as certificates write it: upper case, without accents."""
    decomposed = unicodedata.normalize("NFKD", text)
    return "".join(c for c in decomposed if not unicodedata.combining(c)).upper()


def subject_text(name):
    """The name as certificates write it (upper case, without accents), its slashes escaped for -subj."""
    return plain_upper(name).replace("/", "\\/")


def run_all(commands, folder):
    """Runs the commands at once (key generation is the slow part) and fails on the first that fails."""
    processes = [subprocess.Popen(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                 for command in commands]
    for command, process in zip(commands, processes):
        _, error = process.communicate()
        if process.returncode != 0:
            raise SystemExit(f"demo_data: {' '.join(command)} falhou: {error.decode(errors='replace').strip()}")


def make_certificates(folder, companies, today):
    """The demo's authority (its certificate also in raizes/, the folder of trusted roots the settings name)
    and one certificate per company, NAME.key and NAME.pem with the company's 14 digits as NAME, valid from a
    month before the first note to a year after the reference day. Whatever the folder held is replaced."""
    issued = os.path.join(folder, "emitidos")
    roots = os.path.join(folder, "raizes")
    for path in (folder, issued, roots):
        os.makedirs(path, mode=0o700, exist_ok=True)
    for path in (issued, roots):
        for name in os.listdir(path):
            os.remove(os.path.join(path, name))
    with open(os.path.join(folder, "ac.cnf"), "w", encoding="ascii") as config:
        config.write(AUTHORITY_CONFIG)
    for name, text in (("index.txt", ""), ("serial", "1000\n")):
        with open(os.path.join(folder, name), "w", encoding="ascii") as state:
            state.write(text)

    keys = ["ac"] + [company["cnpj14"] for company in companies]
    run_all([["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
              f"{name}.key"] for name in keys], folder)
    first_day = months_before(today, MONTHS_BACK)
    run_all([["openssl", "req", "-new", "-key", "ac.key", "-subj",
              "/C=BR/O=Quelbor Demonstracao/CN=AC Quelbor Demonstracao", "-out", "ac.csr"]], folder)
    run_all([["openssl", "ca", "-batch", "-config", "ac.cnf", "-selfsign", "-keyfile", "ac.key", "-in", "ac.csr",
              "-startdate", openssl_moment(first_day - datetime.timedelta(days=365)),
              "-enddate", openssl_moment(today + datetime.timedelta(days=3650)),
              "-extensions", "authority", "-out", "ac.pem"]], folder)
    with open(os.path.join(folder, "ac.pem"), "rb") as source, \
            open(os.path.join(roots, "ac-demonstracao.pem"), "wb") as target:
        target.write(source.read())
    for company in companies:
        cnpj = company["cnpj14"]
        with open(os.path.join(folder, f"{cnpj}.ext"), "w", encoding="ascii") as extensions:
            extensions.write(LEAF_EXTENSIONS.format(cnpj=cnpj))
        run_all([["openssl", "req", "-new", "-key", f"{cnpj}.key", "-subj",
                  f"/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN={subject_text(company['name'])}:{cnpj}",
                  "-out", f"{cnpj}.csr"]], folder)
        # One at a time: `openssl ca` keeps its serial number and index in files.
        run_all([["openssl", "ca", "-batch", "-config", "ac.cnf", "-cert", "ac.pem", "-keyfile", "ac.key",
                  "-in", f"{cnpj}.csr", "-startdate", openssl_moment(first_day - datetime.timedelta(days=30)),
                  "-enddate", openssl_moment(today + datetime.timedelta(days=365)), "-extfile", f"{cnpj}.ext",
                  "-extensions", "leaf", "-out", f"{cnpj}.pem"]], folder)


class Signer:
    """The build's quelbor_demo_signer, one process for every note: "SIGN NAME LENGTH" and the document go in,
    "OK LENGTH" and the signed document come out."""

    def __init__(self, program, folder):
        self.process = subprocess.Popen([program, folder], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def sign(self, key_name, xml):
        self.process.stdin.write(f"SIGN {key_name} {len(xml)}\n".encode("ascii") + xml)
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        if not answer.startswith(b"OK "):
            raise SystemExit(f"demo_data: o assinador recusou a nota: {answer.decode(errors='replace').strip()}")
        length = int(answer[3:])
        signed = self.process.stdout.read(length)
        if len(signed) != length:
            raise SystemExit("demo_data: o assinador terminou antes de devolver a nota")
        return signed

    def close(self):
        self.process.stdin.close()
        self.process.wait()


DIGEST_VALUE = re.compile(rb"<DigestValue>([^<]*)</DigestValue>")
DIG_VAL = re.compile(rb"<digVal>[^<]*</digVal>")
PROTOCOL = re.compile(rb"<protNFe\b.*?</protNFe>", re.S)
ITEM_NAME = re.compile(rb"<xProd>([^<]*)</xProd>")


def with_dig_val(xml, dig_val):
    return DIG_VAL.sub(b"<digVal>" + dig_val + b"</digVal>", xml, count=1)


def choose_tampered(notes, companies):
    """{note id: tampering} for the latest authorised NF-e of each company that have an XML, every other one
    from the second latest, so they fall in the program's first search; the latest is left alone, as the note
    whose protocol is borrowed."""
    chosen = {}
    for company in companies:
        own = sorted((n for n in notes if n["company"] is company and n["model"] == 55
                      and n["tipo"] == "APROVADA" and n["xml"] is not None),
                     key=lambda n: (n["day"], n["time"]), reverse=True)
        picks = own[1:2 * len(TAMPERINGS):2]
        for kind, note in zip(TAMPERINGS, picks):
            chosen[note["id"]] = (kind, own[0])
    return chosen


def sign_notes(notes, companies, folder, program, today):
    """Signs every note that has an XML with its company's certificate, its digVal made the new DigestValue,
    then tampers with the chosen ones. Returns how many were signed and how many tampered with."""
    make_certificates(folder, companies, today)
    tampered = choose_tampered(notes, companies)
    others = {company["cnpj14"]: companies[(index + 1) % len(companies)]["cnpj14"]
              for index, company in enumerate(companies)}
    signer = Signer(program, folder)
    signed = 0
    try:
        for note in notes:
            if note["xml"] is None:
                continue
            kind = tampered.get(note["id"], (None, None))[0]
            key_name = note["company"]["cnpj14"]
            if kind == "certificado":
                key_name = others[key_name]
            xml = signer.sign(key_name, note["xml"])
            digest = DIGEST_VALUE.search(xml)
            if digest is None:
                raise SystemExit(f"demo_data: a nota {note['id']} voltou sem DigestValue")
            note["xml"] = with_dig_val(xml, digest.group(1))
            note["signed"] = True
            signed += 1
    finally:
        signer.close()
    for note in notes:
        if note["id"] not in tampered:
            continue
        kind, untouched = tampered[note["id"]]
        note["tampered"] = kind
        if kind == "item":
            note["xml"] = ITEM_NAME.sub(lambda m: b"<xProd>" + m.group(1) + b" - LOTE ESPECIAL</xProd>",
                                        note["xml"], count=1)
        elif kind == "valor":
            note["valor"] = comma_value(note["total"] + Decimal("100.00"))
        elif kind == "protocolo":
            note["xml"] = PROTOCOL.sub(lambda m: PROTOCOL.search(untouched["xml"]).group(0), note["xml"],
                                       count=1)
        elif kind == "digval":
            other = hashlib.sha1(b"adulterado " + note["key"].encode("ascii")).digest()
            note["xml"] = with_dig_val(note["xml"], base64.b64encode(other))
    return signed, len(tampered)


# ---------------------------------------------------------------------------------------------------------
# SQL

def sql_value(value):
    if value is None:
        return "NULL"
    if isinstance(value, bytes):
        return "0x" + value.hex() if value else "''"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, datetime.date):
        return value.strftime("'%Y-%m-%d'")
    # Quotes are doubled, which every sql_mode understands; a backslash would mean different things with
    # and without NO_BACKSLASH_ESCAPES, so the data simply never holds one (nor control characters).
    if "\\" in value or any(ord(c) < 32 for c in value):
        raise ValueError(f"texto impróprio para SQL: {value!r}")
    return "'" + value.replace("'", "''") + "'"


def insert_statements(table, columns, rows):
    """Multi-row INSERTs of at most BATCH_ROWS rows and, past the first row, about BATCH_BYTES bytes."""
    head = f"INSERT INTO {table} ({', '.join(columns)}) VALUES\n"
    batch, size = [], 0
    for row in rows:
        text = "(" + ", ".join(sql_value(v) for v in row) + ")"
        if batch and (len(batch) == BATCH_ROWS or size + len(text) > BATCH_BYTES):
            yield head + ",\n".join(batch) + ";\n"
            batch, size = [], 0
        batch.append(text)
        size += len(text) + 2
    if batch:
        yield head + ",\n".join(batch) + ";\n"


def table_rows(companies, accounts, notes):
    """The rows of each table as (table, columns, rows), in loading order."""
    account_rows = [(a["id"], a["login"], a["password"], a["name"], a["office"], a["cpf"], a["cnpj"],
                     a["state"]) for a in accounts]
    company_rows = [(c["cnpj"], c["name"], c["phone"], c["ie"], c["street"], c["number"], c["district"],
                     c["city"], c["uf"], c["cep"]) for c in companies]
    link_rows = [(a["id"], companies[index]["cnpj"]) for a in accounts for index in a["links"]]
    note_rows = [(n["id"], n["company"]["cnpj"], n["key"], n["valor"], n["tipo"], n["day"], n["hora"],
                  n["protocol"], n["numero"], n["receipt"], n["xml"]) for n in notes]
    return [
        ("PORTAL_CONTADOR", ("id_codigo", "LOGIN", "SENHA", "NOME_CONTADOR", "ESCRITORIO", "CPF", "CNPJ",
                             "SITUACAO"), account_rows),
        ("CADASTRO", ("CNPJ_CPF", "NOME_CLIENTE", "FONE", "INSCR_ESTADUAL", "ENDERECO", "NUMERO", "BAIRRO",
                      "CIDADE", "UF", "CEP"), company_rows),
        ("VINCULO", ("id_contador", "CNP_EMPRESA"), link_rows),
        ("DETALHE_NOTA", ("id_nota", "CNPJ", "CHAVE", "VALOR", "TIPO", "DATA", "HORA", "PROTOCOLO", "NUMERO",
                          "RECIBO", "XML"), note_rows),
    ]


def sql_script(tables, seed, today, count):
    yield (f"-- Portal Contador Quelbor demo data: seed {seed}, reference day {today.isoformat()}, "
           f"{count} notes.\n")
    # The portal's tables are Latin-1; the server converts from the connection's character set.
    yield "SET NAMES utf8mb4;\nSTART TRANSACTION;\n"
    for table in ("LOG_CONTADOR", "DETALHE_NOTA", "VINCULO", "CADASTRO", "PORTAL_CONTADOR"):
        yield f"DELETE FROM {table};\n"
    for table, columns, rows in tables:
        yield from insert_statements(table, columns, rows)
    yield "COMMIT;\n"


# ---------------------------------------------------------------------------------------------------------
# Self-check

def check_rows(tables, faults):
    for table, columns, rows in tables:
        widths = WIDTHS[table]
        for row in rows:
            for column, value in zip(columns, row):
                if not isinstance(value, str):
                    continue
                if column in widths and len(value) > widths[column]:
                    faults.append(f"{table}.{column} passa de {widths[column]} caracteres: {value!r}")
                try:
                    value.encode("latin-1")
                except UnicodeEncodeError:
                    faults.append(f"{table}.{column} não cabe em Latin-1: {value!r}")
                try:
                    sql_value(value)
                except ValueError as error:
                    faults.append(f"{table}.{column}: {error}")


def check_people(companies, accounts, notes, faults):
    for company in companies:
        if not valid_cnpj(company["cnpj"]):
            faults.append(f"CNPJ inválido na empresa {company['name']}: {company['cnpj']}")
    for account in accounts:
        if not valid_cpf(account["cpf"]):
            faults.append(f"CPF inválido na conta {account['login']}: {account['cpf']}")
        if not valid_cnpj(account["cnpj"]):
            faults.append(f"CNPJ inválido na conta {account['login']}: {account['cnpj']}")
        if account["login"] != account["login"].upper() or account["password"] != account["password"].upper():
            faults.append(f"login ou senha fora de maiúsculas na conta {account['login']}")
        if len(account["login"]) > LOGIN_MAX or len(account["password"]) > PASSWORD_MAX:
            faults.append(f"login ou senha longos demais na conta {account['login']}")
    buyers = {id(n["buyer"]): n["buyer"] for n in notes if n["buyer"] is not None}.values()
    for buyer in buyers:
        if "cpf" in buyer and not valid_cpf(format_cpf(buyer["cpf"])):
            faults.append(f"CPF inválido no destinatário {buyer['name']}: {buyer['cpf']}")
        if "cnpj" in buyer and not valid_cnpj(format_cnpj(buyer["cnpj"])):
            faults.append(f"CNPJ inválido no destinatário {buyer['name']}: {buyer['cnpj']}")
    for carrier in build_carriers():
        if not valid_cnpj(format_cnpj(carrier["cnpj"])):
            faults.append(f"CNPJ inválido na transportadora {carrier['name']}: {carrier['cnpj']}")


def check_xml(note, faults):
    label = f"nota {note['id']}"
    try:
        root = ElementTree.fromstring(note["xml"])
    except ElementTree.ParseError as error:
        faults.append(f"{label}: XML malformado ({error})")
        return
    ns = {"n": NFE_NAMESPACE}
    expected = {
        "NFe/infNFe/ide/mod": str(note["model"]),
        "NFe/infNFe/ide/serie": str(note["serie"]),
        "NFe/infNFe/emit/CNPJ": note["company"]["cnpj14"],
        "NFe/infNFe/emit/xNome": note["company"]["name"],
        "NFe/infNFe/ide/nNF": str(note["number"]),
        "NFe/infNFe/total/ICMSTot/vNF": note["valor"].replace(",", "."),
        "protNFe/infProt/chNFe": note["key"],
        "protNFe/infProt/nProt": note["protocol"],
    }
    # What a note was tampered with on purpose no longer agrees, by design.
    if note.get("tampered") == "valor":
        del expected["NFe/infNFe/total/ICMSTot/vNF"]
    if note.get("tampered") == "protocolo":
        del expected["protNFe/infProt/chNFe"], expected["protNFe/infProt/nProt"]
    for path, value in expected.items():
        found = root.findtext("n:" + path.replace("/", "/n:"), namespaces=ns)
        if found != value:
            faults.append(f"{label}: {path} é {found!r}, esperado {value!r}")
    info = root.find("n:NFe/n:infNFe", ns)
    if info is None or info.get("Id") != "NFe" + note["key"]:
        faults.append(f"{label}: Id do infNFe não corresponde à chave")
    products = root.findall("n:NFe/n:infNFe/n:det/n:prod/n:vProd", ns)
    if sum((Decimal(p.text) for p in products), Decimal(0)) != note["total"]:
        faults.append(f"{label}: a soma dos itens não fecha com o total")
    check_xml_groups(root, note, label, faults)
    if note.get("signed"):
        check_signature(root, note, label, faults)


def check_signature(root, note, label, faults):
    """A signed note's Signature refers to its infNFe and, unless tampered with there, its protocol's digVal
    is the signature's DigestValue."""
    ns = {"n": NFE_NAMESPACE, "d": "http://www.w3.org/2000/09/xmldsig#"}
    reference = root.find("n:NFe/d:Signature/d:SignedInfo/d:Reference", ns)
    if reference is None or reference.get("URI") != "#NFe" + note["key"]:
        faults.append(f"{label}: a assinatura não se refere ao infNFe da nota")
        return
    digest = reference.findtext("d:DigestValue", namespaces=ns)
    dig_val = root.findtext("n:protNFe/n:infProt/n:digVal", namespaces=ns)
    if note.get("tampered") not in ("digval", "protocolo") and digest != dig_val:
        faults.append(f"{label}: digVal {dig_val!r} difere do DigestValue {digest!r}")


def decimal_sum(root, path, ns):
    return sum((Decimal(e.text) for e in root.findall("n:" + path.replace("/", "/n:"), ns)), Decimal(0))


def check_xml_groups(root, note, label, faults):
    """The groups that only some notes have: each where it belongs, and its values adding up."""
    ns = {"n": NFE_NAMESPACE}
    info = "NFe/infNFe/"
    present = {
        "NFe/infNFeSupl/qrCode": note["model"] == 65,
        info + "dest": note["buyer"] is not None,
        info + "cobr": bool(note["instalments"]),
        info + "transp/transporta": note["carrier"] is not None,
        info + "det/imposto/IBSCBS": is_reform_note(note),
        info + "total/IBSCBSTot": is_reform_note(note),
        info + "total/ISTot": is_reform_note(note),
    }
    for path, wanted in present.items():
        if (root.find("n:" + path.replace("/", "/n:"), ns) is not None) != wanted:
            faults.append(f"{label}: {path} {'ausente' if wanted else 'indevido'}")
    total = note["total"]
    if note["model"] == 65:
        qr_code = root.findtext("n:NFe/n:infNFeSupl/n:qrCode", namespaces=ns) or ""
        if f"?p={note['key']}|" not in qr_code:
            faults.append(f"{label}: o QR code não traz a chave")
        if root.find("n:" + (info + "dest/enderDest").replace("/", "/n:"), ns) is not None:
            faults.append(f"{label}: NFC-e com endereço do consumidor")
    if note["instalments"]:
        if decimal_sum(root, info + "cobr/dup/vDup", ns) != total:
            faults.append(f"{label}: as duplicatas não fecham com o total")
    paid = decimal_sum(root, info + "pag/detPag/vPag", ns) - decimal_sum(root, info + "pag/vTroco", ns)
    if paid != total:
        faults.append(f"{label}: os pagamentos menos o troco não fecham com o total")
    if is_reform_note(note):
        for item_path, total_path in (("vBC", "vBCIBSCBS"), ("vIBS", "gIBS/vIBS"), ("gCBS/vCBS", "gCBS/vCBS"),
                                      ("gIBSUF/vIBSUF", "gIBS/gIBSUF/vIBSUF")):
            items = decimal_sum(root, info + "det/imposto/IBSCBS/gIBSCBS/" + item_path, ns)
            if items != decimal_sum(root, info + "total/IBSCBSTot/" + total_path, ns):
                faults.append(f"{label}: IBSCBSTot/{total_path} não fecha com os itens")


def check_notes(notes, today, faults):
    first_day = months_before(today, MONTHS_BACK)
    keys = set()
    last_number = {}
    missing = {}
    for note in sorted(notes, key=lambda n: (n["day"], n["time"], n["number"])):
        company, key, label = note["company"], note["key"], f"nota {note['id']}"
        if not valid_access_key(key):
            faults.append(f"{label}: chave inválida {key}")
        if key in keys:
            faults.append(f"{label}: chave repetida {key}")
        keys.add(key)
        if (key[0:2] != UF_CODES[company["uf"]] or key[2:6] != note["day"].strftime("%y%m")
                or key[6:20] != company["cnpj14"] or key[20:22] != str(note["model"])
                or key[22:25] != f"{note['serie']:03d}" or key[25:34] != f"{note['number']:09d}"):
            faults.append(f"{label}: chave não corresponde à nota {key}")
        if int(note["numero"]) != note["number"] or not note["numero"].isdigit():
            faults.append(f"{label}: NUMERO {note['numero']!r} não corresponde ao nNF")
        series = (company["base"], note["model"], note["serie"])
        previous = last_number.get(series)
        if previous is not None and note["number"] <= previous:
            faults.append(f"{label}: numeração da empresa {company['name']} não cresce")
        if previous is not None:
            missing[series] = missing.get(series, 0) + note["number"] - previous - 1
        last_number[series] = note["number"]
        if not first_day <= note["day"] <= today:
            faults.append(f"{label}: data {note['day']} fora do período")
        if len(note["protocol"]) != 15 or not note["protocol"].isdigit():
            faults.append(f"{label}: protocolo {note['protocol']!r}")
        if note["receipt"] != "-" and (len(note["receipt"]) != 15 or not note["receipt"].isdigit()):
            faults.append(f"{label}: recibo {note['receipt']!r}")
        whole, _, cents = note["valor"].partition(",")
        if not (whole.isdigit() and len(cents) == 2 and cents.isdigit()):
            faults.append(f"{label}: VALOR {note['valor']!r}")
        if note["xml"] is not None:
            check_xml(note, faults)
    # The gaps are there for the numbering check to find: exactly those, in the NF-e series, and no others.
    for series in {(n["company"]["base"], n["model"], n["serie"]): n for n in notes}.values():
        company = series["company"]
        count = sum(1 for n in notes if n["company"] is company and n["model"] == series["model"])
        expected = sum(numbering_gaps(company, count).values()) if series["model"] == 55 else 0
        found = missing.get((company["base"], series["model"], series["serie"]), 0)
        if found != expected:
            faults.append(f"empresa {company['name']}, modelo {series['model']}: {found} números faltando "
                          f"na numeração, esperados {expected}")


def check_validators(faults):
    """The validators themselves must tell a right number from a wrong one, or the checks above prove
    nothing: published examples pass, the same with one digit changed fail."""
    samples = [(valid_cnpj, "11.222.333/0001-81", "11.222.333/0001-82"),
               (valid_cnpj, "11.222.333/0001-81", "00.000.000/0000-00"),
               (valid_cpf, "111.444.777-35", "111.444.777-53"),
               (valid_cpf, "111.444.777-35", "111.111.111-11"),
               (valid_access_key, "52060433009911002506550120000007800267301615",
                "52060433009911002506550120000007800267301614"),
               (valid_access_key, "52060433009911002506550120000007800267301615",
                "52060433009911002506550120000007800267310615")]
    for validator, good, bad in samples:
        if not validator(good) or validator(bad):
            faults.append(f"{validator.__name__} não distingue {good} de {bad}")


def self_check(companies, accounts, notes, tables, today):
    faults = []
    check_validators(faults)
    check_people(companies, accounts, notes, faults)
    check_notes(notes, today, faults)
    check_rows(tables, faults)
    return faults


# ---------------------------------------------------------------------------------------------------------

def reference_day(text):
    try:
        return datetime.date.fromisoformat(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"data inválida {text!r}; use AAAA-MM-DD") from None


def note_count(text):
    try:
        count = int(text)
    except ValueError:
        count = -1
    if count < 0:
        raise argparse.ArgumentTypeError(f"quantidade inválida {text!r}")
    return count


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description="Gera os dados de demonstração do portal (SQL na saída padrão).")
    parser.add_argument("--today", type=reference_day, default=None,
                        help="dia de referência AAAA-MM-DD (padrão: hoje); "
                             "as notas cobrem os 3 meses até ele")
    parser.add_argument("--notes", type=note_count, default=DEFAULT_NOTES,
                        help=f"quantidade de notas (padrão: {DEFAULT_NOTES})")
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED, help=f"semente (padrão: {DEFAULT_SEED})")
    parser.add_argument("--certificates", metavar="PASTA", default=None,
                        help="assina as notas: cria nesta pasta a autoridade certificadora de demonstração e "
                             "um certificado por empresa (com o comando openssl); exige --signer")
    parser.add_argument("--signer", metavar="PROGRAMA", default=None,
                        help="o assinador da compilação (quelbor_demo_signer); exige --certificates")
    parser.add_argument("--check", action="store_true",
                        help="não gera SQL: valida chaves, CNPJs, CPFs, larguras e XML; "
                             "sai com erro se houver falha")
    arguments = parser.parse_args(argv)
    if (arguments.certificates is None) != (arguments.signer is None):
        parser.error("--certificates e --signer vão juntos")
    return arguments


def main(argv=None):
    arguments = parse_arguments(argv)
    today = arguments.today or datetime.date.today()
    rng = random.Random(arguments.seed)
    companies = build_companies()
    accounts = build_accounts()
    notes = build_notes(rng, companies, arguments.notes, today)
    if arguments.certificates is not None:
        signed, tampered = sign_notes(notes, companies, arguments.certificates, arguments.signer, today)
        print(f"demo_data: {signed} notas assinadas, {tampered} delas adulteradas de propósito depois de "
              f"assinadas", file=sys.stderr)
    tables = table_rows(companies, accounts, notes)

    if arguments.check:
        faults = self_check(companies, accounts, notes, tables, today)
        for fault in faults[:50]:
            print(fault, file=sys.stderr)
        if len(faults) > 50:
            print(f"... e mais {len(faults) - 50} falhas", file=sys.stderr)
        return 1 if faults else 0

    # Bytes, not text: the output must be UTF-8 whatever the locale of the shell running us.
    out = sys.stdout.buffer
    try:
        for chunk in sql_script(tables, arguments.seed, today, len(notes)):
            out.write(chunk.encode("utf-8"))
        out.flush()
    except BrokenPipeError:
        # Whoever read our output stopped early (the client failed, most likely, and said why). Python
        # would otherwise complain once more when it flushes standard output on the way out.
        os.dup2(os.open(os.devnull, os.O_WRONLY), out.fileno())
        print("demo_data: a saída foi interrompida antes do fim", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
