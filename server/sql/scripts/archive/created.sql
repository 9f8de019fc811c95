/* Closes the creation of an archive. */

INSERT INTO SYS_EVENT_LOG (EVENT_ID, EVENT_TIME, EVENT_CATEGORY, EVENT_MESSAGE, EVENT_DATA)
VALUES (0, %ScriptDateTime%, 1, '%ScriptUserName% создал базу данных версии 4.0.2 ошибок %ScriptErrorCount%',
    'SERVER_NAME=%SERVER_NAME%;DATABASE_GUID=%DATABASE_GUID%;DATABASE_FILE="%DatabaseName%";DATABASE_TYPE=2');

COMMIT;
