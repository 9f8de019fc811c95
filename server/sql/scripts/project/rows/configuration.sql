/* The edited configuration of a new project. The triggers do not exist yet, so each row draws its own change number:
   a node asks for the rows with IDNO above 0. */

INSERT INTO CFG_CONFIGS (CONFIG_ID, IDNO, CONFIG_NAME, DESCRIPTION) VALUES (0, 0, 'Рабочая', 'Рабочая конфигурация');
INSERT INTO CFG_CONFIGS (CONFIG_ID, IDNO, CONFIG_NAME, DESCRIPTION)
VALUES (1, 0, 'Предварительная', 'Предварительная конфигурация');
SET GENERATOR GEN_CONFIGS TO 1;

/* Drawing two change numbers also moves the generator past the two identifiers. */
INSERT INTO CFG_USERS (CONFIG_ID, USER_ID, USER_NO, IDNO, USER_TYPE, USER_NAME, DESCRIPTION, PASSWD, POLICY,
    GRANT_MASK_1, GRANT_MASK_2, GRANT_LEVEL, TIME_MASK, F_DISABLED)
VALUES (1, 1, 1, GEN_ID(GEN_USERS, 1), 0, 'Администратор', 'Встроенная учетная запись администратора проекта',
    '%AdminPwd%', 0, 2147483647, 2147483647, 2147483647, 16777215, 0);
INSERT INTO CFG_USERS (CONFIG_ID, USER_ID, USER_NO, IDNO, USER_TYPE, USER_NAME, DESCRIPTION, PASSWD, POLICY,
    GRANT_MASK_1, GRANT_MASK_2, GRANT_LEVEL, TIME_MASK, F_DISABLED)
VALUES (1, 2, 2, GEN_ID(GEN_USERS, 1), 1, 'Гость', 'Встроенная учетная запись для доступа гостей к проекту',
    '%GuestPwd%', 0, 0, 0, 0, 16777215, 1);

INSERT INTO CFG_GRANTS (CONFIG_ID, IDNO, GRANT_NO, GRANT_MASK, GRANT_NAME, SHORT_NAME)
WITH RECURSIVE BITS (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL SELECT CAST(N + 1 AS INTEGER) FROM BITS WHERE N < 30)
SELECT 1, GEN_ID(GEN_GRANTS, 1), N, POWER(2, N), 'Разрешение ' || N, N FROM BITS;

INSERT INTO CFG_TIME_ZONE (CONFIG_ID, IDNO, TZ_SOURCE, TZ_BIAS, TZ_NAME,
    STD_NAME, STD_MONTH, STD_WEEK, STD_DAY_OF_WEEK, STD_HOUR, STD_MIN, STD_SEC, STD_BIAS,
    DST_NAME, DST_MONTH, DST_WEEK, DST_DAY_OF_WEEK, DST_HOUR, DST_MIN, DST_SEC, DST_BIAS,
    POSIX_TZ, WIN_TZI, WIN_MID)
VALUES (1, GEN_ID(GEN_TIME_ZONE, 1), 0, -180, '(GMT+03:00) Волгоград, Москва, Санкт-Петербург',
    'Московское время (зима)', 0, 0, 0, 0, 0, 0, 0,
    'Московское время (лето)', 0, 0, 0, 0, 0, 0, -60,
    '', 145, 'Волгогр');

/* CONFIG_ID, IDNO, BIT_MASK, BIT_NAME, SHORT_NAME, COLOR, PRIORITY, F_MESSAGE, BIT_NO, GRANT_LEVEL, GRANT_MASK */
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 0, 'Нормальное состояние', 'НОРМ', 65280, 0, 0, 33, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 1, 'Нижний аварийный предел', 'LL', 255, 51, 0, 1, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 2, 'Нижний предупредительный предел', 'L', 65535, 41, 0, 2, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 4, 'Верхний предупредительный преде', 'H', 65535, 42, 0, 3, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 8, 'Верхний аварийный предел', 'HH', 255, 52, 0, 4, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 16, 'Превышение градиента', 'ГР', 16711935, 80, 0, 5, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 32, 'Короткое замыкание датчика', 'КЗ', 16711935, 82, 1, 6, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 64, 'Обрыв датчика', 'ОБ', 16711935, 81, 1, 7, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 128, 'Ошибка ввода-вывода', 'ВВ', 16711935, 83, 1, 8, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 256, 'Нижний технологический предел', 'NL', 32768, 2, 0, 9, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 512, 'Верхний технологический предел', 'NH', 32768, 3, 0, 10, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 1024, 'Макс. верхний аварийный предел', 'HHH', 255, 62, 0, 11, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 2048, 'Мин. нижний аварийный предел', 'LLL', 255, 61, 0, 12, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 4096, 'Ошибка конфигурации', 'КОНФ', 16711935, 85, 1, 13, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 8192, 'Ввод-вывод отключен', 'ОТКЛ', 16711935, 84, 1, 14, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 65536, 'Маскирование параметра', 'МАСК', 26058, 100, 1, 17, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 131072, 'Недостоверные данные', 'НДСТ', 16711935, 86, 0, 18, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 262144, 'Имитация значения', 'ИМИТ', 16777215, 90, 1, 19, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 524288, 'Испытательный режим', 'ИСП', 16776960, 70, 1, 20, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, -2147483648, 'Калибровка параметра', 'КЛБР', 16711680, 200, 1, 32, NULL, 0);
INSERT INTO CFG_STATUS_BITS VALUES (1, 0, 32768, 'Ошибка связи', 'СВЗ', 12632256, 87, 0, 16, NULL, 0);
UPDATE CFG_STATUS_BITS SET IDNO = GEN_ID(GEN_STATUS_BITS, 1);

/* CONFIG_ID, IDNO, SEVERITY, SEVERITY_NO, SEVERITY_NAME, BACK_COLOR, TEXT_COLOR, SOUND_ID, GRANT_LEVEL, GRANT_MASK */
INSERT INTO CFG_SEVERITY VALUES (1, 0, 1, 4, 'Cообщение', 16777215, 0, NULL, 0, 0);
INSERT INTO CFG_SEVERITY VALUES (1, 0, 400, 5, 'Предупреждение', 65535, 0, NULL, 0, 0);
INSERT INTO CFG_SEVERITY VALUES (1, 0, 800, 6, 'Авария', 255, 16777215, NULL, 0, 0);
INSERT INTO CFG_SEVERITY VALUES (1, 0, 1001, 1, 'Системное событие', 16777215, 0, NULL, 0, 0);
INSERT INTO CFG_SEVERITY VALUES (1, 0, 1002, 2, 'Действие оператора', 16777215, 0, NULL, 0, 0);
INSERT INTO CFG_SEVERITY VALUES (1, 0, 1003, 3, 'Изменение статуса', 26058, 16777215, NULL, 0, 0);
UPDATE CFG_SEVERITY SET IDNO = GEN_ID(GEN_SEVERITY, 1);

COMMIT;
