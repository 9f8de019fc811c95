/* Closes the update of an archive to version 4.0.2. */

INSERT INTO SYS_EVENT_LOG (EVENT_ID, EVENT_TIME, EVENT_CATEGORY, EVENT_MESSAGE)
VALUES (0, %ScriptDateTime%, 2, '%ScriptUserName% выполнил обновление до версии 4.0.2, ошибок %ScriptErrorCount%');

COMMIT;
