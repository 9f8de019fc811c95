"""An independent Modbus peer for tests: peer.py master|slave tcp|rtu|ascii PORT.

The slave is unit 1 with 100 items of each kind. The master calls every function on unit 1 and prints the answers.
"""

import asyncio
import sys

from pymodbus import diag_message, other_message, register_read_message, register_write_message
from pymodbus.client import ModbusSerialClient, ModbusTcpClient
from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server.async_io import ModbusSerialServer, ModbusTcpServer
from pymodbus.transaction import ModbusAsciiFramer, ModbusRtuFramer

FRAMERS = {"rtu": ModbusRtuFramer, "ascii": ModbusAsciiFramer}
BAUD_RATE = 38400
PATIENCE = 30


async def serve(kind, port):
    def block(values):
        return ModbusSequentialDataBlock(0, list(values))

    unit = ModbusSlaveContext(co=block([0] * 100), di=block(i % 3 == 0 for i in range(100)),
                              hr=block([0] * 100), ir=block(range(0x1000, 0x1064)), zero_mode=True)
    context = ModbusServerContext(slaves={1: unit}, single=False)
    if kind == "tcp":
        server = ModbusTcpServer(context, address=("127.0.0.1", int(port)), allow_reuse_address=True)
        running = asyncio.create_task(server.serve_forever())
        await server.serving
    else:
        server = ModbusSerialServer(context, FRAMERS[kind], port=port, baudrate=BAUD_RATE)
        await server.start()
        running = asyncio.create_task(server.serve_forever())
    print("ready", flush=True)
    await running


def call_every_function(kind, port):
    if kind == "tcp":
        client = ModbusTcpClient("127.0.0.1", int(port), timeout=PATIENCE)
    else:
        client = ModbusSerialClient(port, FRAMERS[kind], baudrate=BAUD_RATE, timeout=PATIENCE)
    client.connect()

    def digits(answer, count):
        return "".join(str(int(bit)) for bit in answer.bits[:count])

    client.write_coil(1, True, slave=1)
    client.write_coils(7, [True, False, True], slave=1)
    print("coils", digits(client.read_coils(0, 10, slave=1), 10))
    print("discrete", digits(client.read_discrete_inputs(0, 10, slave=1), 10))
    client.write_register(0, 0x12, slave=1)
    client.write_registers(1, [1000, 65535], slave=1)
    client.execute(register_write_message.MaskWriteRegisterRequest(0, 0xF2, 0x25, unit=1))
    print("holding", client.read_holding_registers(0, 3, slave=1).registers)
    print("input", client.read_input_registers(2, 2, slave=1).registers)
    read_write = register_read_message.ReadWriteMultipleRegistersRequest(
        read_address=2, read_count=2, write_address=3, write_registers=[5], unit=1)
    print("read/write", client.execute(read_write).registers)
    print("status", client.execute(other_message.ReadExceptionStatusRequest(unit=1)).status)
    print("register", *client.execute(diag_message.ReturnDiagnosticRegisterRequest(unit=1)).message)
    print("exception", client.read_input_registers(16, 1, slave=1).exception_code)


if __name__ == "__main__":
    role, *line = sys.argv[1:]
    if role == "slave":
        asyncio.run(serve(*line))
    else:
        sys.stdout.reconfigure(line_buffering=True)  # a master that is stopped early still shows how far it came
        call_every_function(*line)
