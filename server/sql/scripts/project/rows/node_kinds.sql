/* Kinds of nodes and tasks, with the defaults that a new one starts from. */

/* NODE_TYPE, NODE_OS, NODE_NAME, DESCRIPTION, ENVIRONMENT, RESOURCES */
INSERT INTO INF_NODES VALUES (1, 2, 'Контроллер', 'Программируемый контроллер',
    'DataPort=8710\nEventPort=8711\nDirectPort=8712\nConnectTimeout=10000\nWriteTimeout=1000\nKeepAliveTimeout=10000\nNvramUpdate=10',
    123);
INSERT INTO INF_NODES VALUES (2, 2, 'АРМ Оператора', 'Станция оператора',
    'DataPort=8720\nEventPort=8721\nDirectPort=8722\nConnectTimeout=10000\nWriteTimeout=1000\nKeepAliveTimeout=10000\nNvramUpdate=10',
    192);
INSERT INTO INF_NODES VALUES (3, 2, 'Архивный сервер', 'Сервер архивирования данных и событий',
    'DataPort=8730\nEventPort=8731\nDirectPort=8732\nConnectTimeout=10000\nWriteTimeout=1000\nKeepAliveTimeout=10000\nNvramUpdate=10',
    832);
INSERT INTO INF_NODES VALUES (4, 2, 'Сервер данных',
    'Сервер передачи данных в вышестоящие системы сбора данных и управления',
    'DataPort=8740\nEventPort=8741\nDirectPort=8742\nConnectTimeout=10000\nWriteTimeout=1000\nKeepAliveTimeout=10000\nNvramUpdate=10',
    66);

/* TASK_ID, PAIR_ID, TASK_NAME, DESCRIPTION, OPTIONS, GROUP_ID, GROUP_INDEX, WAIT_MODE, WAIT_TIME */
INSERT INTO INF_TASKS VALUES (2, 2, 'queuebroker', 'Менеджер очередей данных и событий', NULL, 40, 10, 1, 50);
INSERT INTO INF_TASKS VALUES (3, 3, 'framegate', 'Сервер данных МЭК 60870-5-3 (FT3)', 'InfoLevel=2', 50, 1, 2, 50);
INSERT INTO INF_TASKS VALUES (4, 4, 'iostub', 'Поддержка терминала DK-8070', NULL, 60, 1, 2, 50);
INSERT INTO INF_TASKS VALUES (5, 5, 'kmunitio', 'Ввод данных KM-01', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (6, 5, 'kmunitio', 'Вывод данных KM-01', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (11, 11, 'watchdog', 'Поддержка Watchdog', NULL, 100, 1, 3, 0);
INSERT INTO INF_TASKS VALUES (17, 17, 'upsio', 'Ввод данных UPS', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (18, 18, 'diagio', 'Ввод данных диагностики', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (19, 19, 'signalgen', 'Генератор сигналов', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (20, 20, 'fileio', 'Ввод данных из файлов', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (23, 23, 'plcvm61131', 'Виртуальная машина IEC 61131-3', 'CmdLimit=1000000', 20, 1, 1,
    250);
INSERT INTO INF_TASKS VALUES (25, 25, 'sharedmemio', 'Ввод данных из внутренней памяти узла', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (26, 25, 'sharedmemio', 'Вывод данных из внутренней памяти узла', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (27, 27, 'heatcalcio', 'Ввод данных СПТ961', NULL, 10, 1, 1, 20);
INSERT INTO INF_TASKS VALUES (30, 30, 'smsio', 'Ввод данных SMS', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (31, 30, 'smsio', 'Вывод данных SMS', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (32, 32, 'smsgate', 'Сервер данных SMS', 'InfoLevel=2', 50, 1, 2, 50);
INSERT INTO INF_TASKS VALUES (33, 33, 'operatorview', 'Мнемосхемы',
    'MonitorCount=0\nFullScreenMode=0\nShowMainMenu=0\nShowToolBar=1\nUserIdleTimeout=10\nSmoothPrint=1\nNoSaveImage=0\nNoPrint=0\nNoZoom=1\nNoLogon=0\nNoExit=1',
    60, 1, 2, 150);
INSERT INTO INF_TASKS VALUES (34, 34, 'modbusio', 'Ввод данных Modbus', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (35, 34, 'modbusio', 'Вывод данных Modbus', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (39, 39, 'modbusgate', 'Сервер данных Modbus', 'InfoLevel=2', 50, 1, 2, 50);
INSERT INTO INF_TASKS VALUES (42, 42, 'velda3gate', 'Сервер данных Велмора-САУ 3.2', 'InfoLevel=2', 50, 1, 2, 50);
INSERT INTO INF_TASKS VALUES (44, 44, 'nmeaio', 'Ввод данных NMEA-0183', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (45, 45, 'kmbusio', 'Ввод даных шины KMBUS', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (46, 45, 'kmbusio', 'Вывод даных шины KMBUS', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (47, 47, 'superflo2eio', 'Вывод даных СуперФлоу-IIE', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (49, 49, 'opcdaio', 'Ввод данных OPC Data Access', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (50, 49, 'opcdaio', 'Вывод данных OPC Data Access', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (51, 51, 'snmpio', 'Ввод данных SNMP', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (52, 52, 'pschmeterio', 'Ввод данных счетчиков электроэнергии серии ПСЧ-3ТА', NULL, 10,
    1, 1, 50);
INSERT INTO INF_TASKS VALUES (53, 53, 'gascalcio', 'Ввод данных корректоров СПГ761', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (54, 54, 'mercuryio230', 'Ввод данных счетчиков электроэнергии Меркурий 230', NULL, 10,
    1, 1, 50);
INSERT INTO INF_TASKS VALUES (55, 55, 'nodesync', 'Клиент синхронизации данных узлов',
    'ArchiveMode=2\nArchiveTime=10\nArchiveRecs=100000\nArchiveFiles=4000\nLineBreakTimeout=90000', 0, 2, 1, 50);
INSERT INTO INF_TASKS VALUES (56, 55, 'nodesync', 'Сервер синхронизации данных узлов', NULL, 50, 1, 2, 50);
INSERT INTO INF_TASKS VALUES (57, 57, 'controlmgr', 'Менеджер управления',
    'ImpulseTime=2000\nImpulseReset=1000\nCalibrateReset=60000', 0, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (58, 58, 'traymonitor', 'Значок области уведомлений', NULL, 60, 1, 3, 0);
INSERT INTO INF_TASKS VALUES (62, 62, 'dimetixio', 'Ввод данных лазерных дальномеров Dimetix серии DLS-C(H)/FLS-C(H)',
    NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (63, 62, 'dimetixio',
    'Вывод данных лазерных дальномеров Dimetix серии DLS-C(H)/FLS-C(H)', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (64, 64, 'superflo21io', 'Ввод даных СуперФлоу-21В', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (67, 67, 'archiveloader', 'Загрузчик данных в архив', NULL, 70, 1, 3, 0);
INSERT INTO INF_TASKS VALUES (68, 17, 'upsio', 'Вывод данных UPS', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (69, 51, 'snmpio', 'Вывод данных SNMP', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (70, 70, 'isolinkio', 'Ввод данных ISO 1745', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (71, 70, 'isolinkio', 'Вывод данных ISO 1745', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (72, 72, 'velda4io', 'Ввод данных Велмора-САУ 4.0', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (73, 72, 'velda4io', 'Вывод данных Велмора-САУ 4.0', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (76, 76, 'iecgate', 'Сервер данных МЭК 60870-5-101/104', 'InfoLevel=2', 50, 1, 2, 50);
INSERT INTO INF_TASKS VALUES (78, 78, 'alarmcidio', 'Ввод данных AlarmcID', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (79, 79, 'energometerio', 'Ввод данных счетчиков электроэнергии серии CE30x', NULL, 10,
    1, 1, 50);
INSERT INTO INF_TASKS VALUES (80, 80, 'iecio', 'Ввод данных МЭК 60870-5-101/104', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (81, 80, 'iecio', 'Вывод данных МЭК 60870-5-101/104', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (84, 84, 'optilogicio', 'Ввод данных OptiLogic L', NULL, 10, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (85, 84, 'optilogicio', 'Вывод данных OptiLogic L', NULL, 30, 1, 1, 50);
INSERT INTO INF_TASKS VALUES (86, 86, 'tasksignal', 'Клиент синхронизации событий узлов',
    'ArchiveMode=2\nArchiveTime=10\nArchiveRecs=100000\nArchiveFiles=4000\nLineBreakTimeout=90000', 0, 3, 1, 50);
INSERT INTO INF_TASKS VALUES (87, 86, 'tasksignal', 'Сервер синхронизации событий узлов', NULL, 50, 1, 2, 50);
INSERT INTO INF_TASKS VALUES (88, 88, 'isomonitorio', 'Вывод данных ISOMONITOR', NULL, 10, 1, 1, 50);

/* Every node starts with the queue broker and the control manager, which it cannot lose, the tray icon,
   and both ends of data and event synchronisation. */
INSERT INTO INF_TASK_NODES (TASK_ID, NODE_TYPE, NODE_OS, F_DEFAULT, F_REQUIRED)
SELECT T.TASK_ID, N.NODE_TYPE, N.NODE_OS, 1, IIF(T.TASK_NAME IN ('queuebroker', 'controlmgr'), 1, 0)
FROM INF_NODES N CROSS JOIN INF_TASKS T
WHERE T.TASK_NAME IN ('queuebroker', 'controlmgr', 'traymonitor', 'nodesync', 'tasksignal');
