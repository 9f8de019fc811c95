/* The journal counts as a table of the configuration, so its first row precedes the apply: a new project shows no
   pending change. */

COMMIT;

INSERT INTO SYS_EVENT_LOG (EVENT_ID, EVENT_TIME, EVENT_CATEGORY, EVENT_MESSAGE, EVENT_DATA)
VALUES (0, %ScriptDateTime%, 1, '%ScriptUserName% создал базу данных версии 4.0.56 ошибок %ScriptErrorCount%',
    'SERVER_NAME=%SERVER_NAME%;DATABASE_GUID=%DATABASE_GUID%;DATABASE_FILE="%DatabaseName%";DATABASE_TYPE=1');

EXECUTE PROCEDURE PROC_CFG_APPLY('%DATABASE_GUID%', %ScriptDateTime%, '%ScriptUserName%', 'Создание базы данных');

COMMIT;
